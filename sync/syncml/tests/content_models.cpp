// The content models of the SyncML, MetInf and DevInf DTDs, checked as patterns.
#include "content_models.h"

#include <map>
#include <regex>

#include "xml_tokens.h"

namespace {

// Checks the order and number of each element's children by turning both sides into strings: the
// children become a list of names, each followed by a comma, and the content model becomes a
// regular expression over such lists. contentModelViolations walks the tokens once with a stack of
// open elements, adds each name to its parent's list, and matches an element when it closes. The
// models come from one table per DTD, except that SyncML 1.1 is the 1.2 table with its differences
// laid on top. Below an element with the model ANY nothing is matched until that element closes.
struct Model {
  // Leaves such as CmdID have no entry; they pass as long as they have no child elements.
  const char *element;
  const char *model;  // DTD notation; "ANY" for content checked elsewhere
};

// The SyncML Representation Protocol DTD, version 1.2 (Open Mobile Alliance,
// OMA-SUP-DTD_SyncML_RepPro-V1_2), with Meta holding the MetInf DTD's MetInf
// content as the XML form of a WBXML message shows it (OMA-SUP-DTD_SyncML_
// MetInf-V1_2). Data is (#PCDATA) there; it carries MetInf or a DevInf
// document, which are checked on their own.
const Model kSyncml12[] = {
    {"SyncML", "(SyncHdr, SyncBody)"},
    {"SyncHdr",
     "(VerDTD, VerProto, SessionID, MsgID, Target, Source, RespURI?, NoResp?, Cred?, Meta?)"},
    {"SyncBody",
     "((Alert | Atomic | Copy | Exec | Get | Map | Put | Results | Search | Sequence | Status | "
     "Sync | Add | Move | Replace | Delete)+, Final?)"},
    {"Add", "(CmdID, NoResp?, Cred?, Meta?, Item+)"},
    {"Alert", "(CmdID, NoResp?, Cred?, Data?, Correlator?, Item*)"},
    {"Atomic",
     "(CmdID, NoResp?, Meta?, (Add | Replace | Delete | Copy | Atomic | Map | Move | Sequence | "
     "Sync | Get | Exec | Alert)+)"},
    {"Copy", "(CmdID, NoResp?, Cred?, Meta?, Item+)"},
    {"Delete", "(CmdID, NoResp?, Archive?, SftDel?, Cred?, Meta?, Item+)"},
    {"Exec", "(CmdID, NoResp?, Cred?, Meta?, Correlator?, Item)"},
    {"Get", "(CmdID, NoResp?, Lang?, Cred?, Meta?, Item+)"},
    {"Map", "(CmdID, Target, Source, Cred?, Meta?, MapItem+)"},
    {"MapItem", "(Target, Source)"},
    {"Move", "(CmdID, NoResp?, Cred?, Meta?, Item+)"},
    {"Put", "(CmdID, NoResp?, Lang?, Cred?, Meta?, Item+)"},
    {"Replace", "(CmdID, NoResp?, Cred?, Meta?, Item+)"},
    {"Results", "(CmdID, MsgRef?, CmdRef, Meta?, TargetRef?, SourceRef?, Item+)"},
    {"Search", "(CmdID, NoResp?, NoResults?, Cred?, Target?, Source+, Lang?, Meta, Data)"},
    {"Sequence",
     "(CmdID, NoResp?, Meta?, (Add | Replace | Delete | Copy | Atomic | Map | Move | Sync | Get | "
     "Alert | Exec)+)"},
    {"Status", "(CmdID, MsgRef, CmdRef, Cmd, TargetRef*, SourceRef*, Cred?, Chal?, Data, Item*)"},
    {"Sync",
     "(CmdID, NoResp?, Cred?, Target?, Source?, Meta?, NumberOfChanges?, (Add | Atomic | Copy | "
     "Delete | Move | Replace | Sequence)*)"},
    {"Chal", "(Meta)"},
    {"Cred", "(Meta?, Data)"},
    {"Item", "(Target?, Source?, SourceParent?, TargetParent?, Meta?, Data?, MoreData?)"},
    {"Source", "(LocURI, LocName?)"},
    {"Target", "(LocURI, LocName?, Filter?)"},
    {"SourceParent", "(LocURI)"},
    {"TargetParent", "(LocURI)"},
    {"Filter", "(Meta, Field?, Record?, FilterType?)"},
    {"Field", "(Item)"},
    {"Record", "(Item)"},
    {"Meta",
     "(Format?, Type?, Mark?, Size?, Anchor?, Version?, NextNonce?, MaxMsgSize?, MaxObjSize?, "
     "EMI*, Mem?, FieldLevel?)"},
    {"Anchor", "(Last?, Next)"},
    {"Mem", "(SharedMem?, FreeMem, FreeID)"},
    {"Data", "ANY"},
};

// Where the SyncML Representation Protocol DTD 1.1 (SyncML Initiative,
// syncml_represent_v11_20020213) and its MetInf DTD 1.1 differ from 1.2:
// no Move, Correlator, Filter or parents, no FieldLevel.
const Model kSyncml11[] = {
    {"SyncBody",
     "((Alert | Atomic | Copy | Exec | Get | Map | Put | Results | Search | Sequence | Status | "
     "Sync | Add | Replace | Delete)+, Final?)"},
    {"Alert", "(CmdID, NoResp?, Cred?, Data?, Item*)"},
    {"Atomic",
     "(CmdID, NoResp?, Meta?, (Add | Replace | Delete | Copy | Atomic | Map | Sequence | Sync | "
     "Get | Exec | Alert)+)"},
    {"Exec", "(CmdID, NoResp?, Cred?, Meta?, Item)"},
    {"Sequence",
     "(CmdID, NoResp?, Meta?, (Add | Replace | Delete | Copy | Atomic | Map | Sync | Get | Alert | "
     "Exec)+)"},
    {"Sync",
     "(CmdID, NoResp?, Cred?, Target?, Source?, Meta?, NumberOfChanges?, (Add | Atomic | Copy | "
     "Delete | Replace | Sequence)*)"},
    {"Item", "(Target?, Source?, Meta?, Data?, MoreData?)"},
    {"Target", "(LocURI, LocName?)"},
    {"Meta",
     "(Format?, Type?, Mark?, Size?, Anchor?, Version?, NextNonce?, MaxMsgSize?, MaxObjSize?, "
     "EMI*, Mem?)"},
};

// The Device Information DTD, version 1.2 (Open Mobile Alliance,
// OMA-SUP-DTD_SyncML_DevInf-V1_2).
const Model kDevinf12[] = {
    {"DevInf",
     "(VerDTD, Man?, Mod?, OEM?, FwV, SwV, HwV, DevID, DevTyp, UTC?, SupportLargeObjs?, "
     "SupportNumberOfChanges?, DataStore+, Ext*)"},
    {"DataStore",
     "(SourceRef, DisplayName?, MaxGUIDSize?, Rx-Pref, Rx*, Tx-Pref, Tx*, CTCap*, DSMem?, "
     "SupportHierarchicalSync?, SyncCap, Filter-Rx*, FilterCap*)"},
    {"Rx-Pref", "(CTType, VerCT)"},
    {"Rx", "(CTType, VerCT)"},
    {"Tx-Pref", "(CTType, VerCT)"},
    {"Tx", "(CTType, VerCT)"},
    {"Filter-Rx", "(CTType, VerCT)"},
    {"CTCap", "(CTType, VerCT, FieldLevel?, Property+)"},
    {"Property",
     "(PropName, DataType?, MaxOccur?, MaxSize?, NoTruncate?, ValEnum*, DisplayName?, "
     "PropParam*)"},
    {"PropParam", "(ParamName, DataType?, ValEnum*, DisplayName?)"},
    {"DSMem", "(SharedMem?, MaxMem?, MaxID?)"},
    {"SyncCap", "(SyncType+)"},
    {"FilterCap", "(CTType, VerCT, FilterKeyword*, PropName*)"},
    {"Ext", "(XNam, XVal*)"},
};

// The Device Information DTD, version 1.1 (SyncML Initiative,
// syncml_devinf_v11_20020215).
const Model kDevinf11[] = {
    {"DevInf",
     "(VerDTD, Man?, Mod?, OEM?, FwV?, SwV?, HwV?, DevID, DevTyp, UTC?, SupportLargeObjs?, "
     "SupportNumberOfChanges?, DataStore+, CTCap?, Ext*)"},
    {"DataStore",
     "(SourceRef, DisplayName?, MaxGUIDSize?, Rx-Pref, Rx*, Tx-Pref, Tx*, DSMem?, SyncCap)"},
    {"Rx-Pref", "(CTType, VerCT)"},
    {"Rx", "(CTType, VerCT)"},
    {"Tx-Pref", "(CTType, VerCT)"},
    {"Tx", "(CTType, VerCT)"},
    {"CTCap",
     "(CTType, (PropName, (ValEnum+ | (DataType, Size?))?, DisplayName?, (ParamName, (ValEnum+ "
     "| (DataType, Size?))?, DisplayName?)*)+)+"},
    {"DSMem", "(SharedMem?, MaxMem?, MaxID?)"},
    {"SyncCap", "(SyncType+)"},
    {"Ext", "(XNam, XVal*)"},
};

// A content model as a regular expression over the children's names, each
// followed by a comma.
std::string toRegex(const std::string &model) {
  // For example "(Meta?, Data)" becomes "(?:(?:Meta,)?(?:Data,))", which matches "Data," and
  // "Meta,Data," but not "Data,Meta,".
  std::string out;
  size_t i = 0;
  while (i < model.size()) {
    char c = model[i];
    if (c == '(') {
      out += "(?:";
      ++i;
    } else if (c == ')' || c == '|' || c == '?' || c == '*' || c == '+') {
      // These signs mean the same in a DTD and in a regular expression, so they are taken over as
      // they are.
      out += c;
      ++i;
    } else if (c == ',' || c == ' ') {
      // A sequence is plain adjacency in a regular expression, so the DTD's comma is dropped; the
      // commas in the result come from the names.
      ++i;
    } else {
      // A hyphen is not among the stop characters, which keeps "Rx-Pref" one name.
      size_t end = model.find_first_of("()|,?*+ ", i);
      // Covers a model that ends in a name with no sign after it.
      if (end == std::string::npos) end = model.size();
      // The group makes a following '?', '*' or '+' apply to the whole name, and the comma inside
      // it keeps "Rx" from matching the start of "Rx-Pref".
      out += "(?:" + model.substr(i, end - i) + ",)";
      i = end;
    }
  }
  return out;
}

using Table = std::map<std::string, std::string>;

Table tableOf(Dtd dtd) {
  Table t;
  // Generic and by reference, so that arrays of different lengths keep their size for the loop.
  auto put = [&](const auto &models) {
    // Assigning through the index replaces an earlier entry of the same name, which the 1.1
    // overlay depends on.
    for (const Model &m : models) t[m.element] = m.model;
  };
  switch (dtd) {
    case Dtd::kSyncml11:
      // The 1.2 models must go in first so that the 1.1 ones replace them. Move keeps its 1.2
      // entry, but no 1.1 model allows it as a child, so it is reported at its parent.
      put(kSyncml12);
      put(kSyncml11);
      break;
    case Dtd::kSyncml12:
      put(kSyncml12);
      break;
    case Dtd::kDevinf11:
      put(kDevinf11);
      break;
    case Dtd::kDevinf12:
      put(kDevinf12);
      break;
  }
  return t;
}

struct Element {
  // Names from the root down, joined by '/', as shown in the report.
  std::string path;
  std::string children;  // "Name,Name,..."
};

}  // namespace

std::vector<std::string> contentModelViolations(const std::string &xml, Dtd dtd) {
  const Table table = tableOf(dtd);
  std::vector<std::string> found;
  // The innermost element is last; its list of children grows until its end tag is met.
  std::vector<Element> open;
  // Elements inside one without a model to check (Data) are not checked.
  size_t unchecked = 0;
  auto check = [&](const Element &e, const std::string &name) {
    auto model = table.find(name);
    if (model == table.end()) {
      // Without a model an element may hold text or nothing, but no child elements.
      if (!e.children.empty()) found.push_back(e.path + ": no content model");
      return;
    }
    if (model->second == "ANY") return;
    // The whole list has to match, so a missing required child fails just as an extra one does. An
    // empty list passes only where all parts are optional, as in Meta.
    if (!std::regex_match(e.children, std::regex(toRegex(model->second))))
      found.push_back(e.path + ": " + e.children + " -- " + model->second);
  };
  for (const std::string &t : xmlTokens(xml)) {
    // The length test also keeps the index expressions below inside the token.
    if (t.size() < 2 || t[0] != '<') continue;  // text
    bool closing = t[1] == '/';
    bool empty = t[t.size() - 2] == '/';
    // Cuts off the brackets and slash: "</Item>" has 7 characters and gives 4 from position 2,
    // "<Final/>" has 8 and gives 5 from position 1, "<Add>" has 5 and gives 3.
    std::string name = t.substr(closing ? 2 : 1, t.size() - (closing ? 3 : empty ? 3 : 2));
    if (closing) {
      // An end tag without a start tag ends the walk; what was found so far is returned.
      if (open.empty()) break;
      Element e = open.back();
      open.pop_back();
      if (unchecked > 0) {
        // The counter holds the number of open elements from the ANY element down. With one child
        // open inside Data it is 2; the child's end tag makes it 1 and skips the check, and Data's
        // own end tag makes it 0 and lets the check run.
        if (--unchecked > 0 || table.count(name) == 0) continue;
      }
      check(e, name);
      continue;
    }
    // Data itself still counts as a child of its parent, since the counter is raised only after
    // this; elements inside Data are not recorded.
    if (!open.empty() && unchecked == 0) open.back().children += name + ",";
    std::string path = (open.empty() ? "" : open.back().path + "/") + name;
    if (unchecked > 0) {
      // An empty element has no end tag to take it off again, so it is neither pushed nor counted.
      if (!empty) {
        open.push_back({path, ""});
        ++unchecked;
      }
      continue;
    }
    auto model = table.find(name);
    if (empty) {
      // There will be no end tag, so the match is made at once against an empty list: an empty
      // Item passes, an empty Add is reported for its missing CmdID.
      check({path, ""}, name);
      continue;
    }
    open.push_back({path, ""});
    // Starts at 1 to count the ANY element itself.
    if (model != table.end() && model->second == "ANY") unchecked = 1;
  }
  return found;
}
