// The PC suite's backup and restore sequences over m-obex.
#include "backup_client.h"

namespace pcsuite {

namespace {

// Returns false in every case so a caller can return its result directly; `error` may be null. The
// page loads pass an empty reply, so their message ends "complete 0, code 0, status -1" whatever
// the phone answered.
bool fail(std::string *error, const std::string &what, const MobexReply &r) {
  if (error)
    *error = what + ": complete " + std::to_string(r.complete) + ", code " +
             std::to_string(r.code) + ", status " + std::to_string(r.status());
  return false;
}

Bytes text(const std::string &s) {
  return Bytes(s.begin(), s.end());
}

}  // namespace

// One group with id 5 and text "abc" gives 15 bytes: the count 1, the id, the length 3, then the
// text. No groups gives just a zero count.
Bytes groupSaveBody(const std::vector<MobexItem> &groups) {
  Bytes out = u32(static_cast<uint32_t>(groups.size()));
  for (const MobexItem &g : groups) {
    Bytes one = cat({u32(g.id), u32(static_cast<uint32_t>(g.text.size())), text(g.text)});
    out.insert(out.end(), one.begin(), one.end());
  }
  return out;
}

// Both loops must walk the contacts in the same order, since the nth identifier belongs to the nth
// card. The cards carry no lengths here, unlike the group records.
Bytes contactsSaveBody(const std::vector<MobexItem> &contacts) {
  Bytes out = u32(static_cast<uint32_t>(contacts.size()));
  for (const MobexItem &c : contacts) {
    Bytes id = u32(c.id);
    out.insert(out.end(), id.begin(), id.end());
  }
  for (const MobexItem &c : contacts) out.insert(out.end(), c.text.begin(), c.text.end());
  return out;
}

std::vector<std::string> listedNames(const Bytes &listing) {
  std::string all(listing.begin(), listing.end());
  // These are four literal characters, not CR and LF, so the scan steps 4 past each line end.
  const std::string end = "\\r\\n";
  std::vector<std::string> names;
  size_t at = 0;
  while (at < all.size()) {
    size_t stop = all.find(end, at);
    std::string line = all.substr(at, stop == std::string::npos ? std::string::npos : stop - at);
    // "a.db,12,x,t" yields "a.db"; a line without a comma is kept whole. Empty lines are skipped,
    // and a last line without its end mark still counts.
    if (!line.empty()) names.push_back(line.substr(0, line.find(',')));
    if (stop == std::string::npos) break;
    at = stop + end.size();
  }
  return names;
}

// `out` is filled as the steps succeed, so after a false return it holds whatever was fetched
// before the failure.
bool backup(MobexClient &pc, uint32_t flags, PhoneBackup *out, std::string *error) {
  out->flags = flags;
  MobexReply ready = pc.put("m-obex/system/backup/ready", {}, u32(flags));
  if (!ready.complete || ready.status() != 0) return fail(error, "backup ready", ready);
  out->entries = ready.body;
  if (flags & 1) {
    MobexListing l = pc.list("m-obex/system/backup/contacts/load", [](uint16_t page) {
      return cat({u8(1), u16(page)});
    });
    // The listing stops at the first page whose status is not 2, so only a final 0 means that all
    // pages came. Running into the page limit leaves a 2 here and fails as well.
    if (!l.parsed || l.statuses.empty() || l.statuses.back() != 0)
      return fail(error, "backup contacts load", {});
    out->contacts = l.items;
  }
  if (flags & 2) {
    MobexListing l = pc.list("m-obex/system/backup/contacts/group/load",
                             [](uint16_t page) { return u16(page); });
    if (!l.parsed || l.statuses.empty() || l.statuses.back() != 0)
      return fail(error, "backup group load", {});
    out->groups = l.items;
  }
  MobexReply listing = pc.listFolder(kBackupFolder, false);
  if (!listing.complete) return fail(error, "backup folder listing", listing);
  for (const std::string &name : listedNames(listing.body)) {
    MobexReply file = pc.getFile(std::string(kBackupFolder) + "/" + name);
    // The file services are judged by the absence of App-Params, not by status(), which is -1 for
    // a reply that has none.
    if (!file.complete || !file.appParams.empty()) return fail(error, "file " + name, file);
    out->files[name] = file.body;
  }
  MobexReply finish = pc.put("m-obex/system/backup/finish", {}, {});
  if (finish.status() != 0) return fail(error, "backup finish", finish);
  return true;
}

bool restore(MobexClient &pc, const PhoneBackup &b, std::string *error,
             const std::function<bool(const RestoreStep &)> &before) {
  // Clearing first lets a caller tell a stop asked for by `before` (empty text) from a failed
  // request.
  if (error) error->clear();
  // Without a `before` callback each step goes ahead. The && and || chains below ask it first, so
  // a refused step sends nothing.
  auto step = [&](const std::string &name, size_t index = 0) {
    return !before || before(RestoreStep{name, index});
  };
  auto put = [&](const std::string &what, const Bytes &params, const Bytes &body) {
    MobexReply r = pc.put("m-obex/system/restore/" + what, params, body);
    if (!r.complete || r.status() != 0) return fail(error, "restore " + what, r);
    return true;
  };
  if (!step("start") || !put("start", {}, {})) return false;
  // Asked once for the whole set of files, not once per file.
  if (!step("files")) return false;
  for (const auto &[name, bytes] : b.files) {
    MobexReply r = pc.putFile(std::string(kBackupFolder) + "/" + name, bytes);
    if (!r.complete || !r.appParams.empty()) return fail(error, "file " + name, r);
  }
  if (!step("ready") || !put("ready", {}, b.entries)) return false;
  if (!step("contacts/ready") || !put("contacts/ready", {}, u32(b.flags))) return false;
  // Each request carries a count of 1 and a single group, so `before` can stop between two groups.
  for (size_t i = 0; i < b.groups.size(); ++i)
    if (!step("group/save", i) || !put("contacts/group/save", {}, groupSaveBody({b.groups[i]})))
      return false;
  // With no contacts the save is left out and `before` is not asked about it, but contacts/finish
  // still follows.
  if (!b.contacts.empty() &&
      (!step("contacts/save") || !put("contacts/save", u8(1), contactsSaveBody(b.contacts))))
    return false;
  if (!step("contacts/finish") || !put("contacts/finish", {}, {})) return false;
  return step("finish") && put("finish", {}, {});
}

}  // namespace pcsuite
