// The encoding templates of the vObject writers: per template and property
// position, the CHARSET and ENCODING codes a written line carries, and the
// current template the entry points set.
#include "smlds_vitem_line.h"

namespace {

// {position; charset; encoding} of templates 0 and 1, then of template 2.
struct Codes {
  uint32_t nPosition;
  uint8_t nCharset01, nEncoding01, nCharset2, nEncoding2;
};

constexpr Codes kVCardCodes[] = {
    {3, 4, 2, 7, 0},   // FN
    {4, 4, 2, 7, 0},   // N
    {5, 4, 2, 7, 0},   // NICKNAME
    {6, 0, 1, 0, 1},   // PHOTO: BASE64, which its writer spells itself
    {8, 4, 2, 7, 2},   // ADR
    {10, 0, 0, 0, 0},  // TEL
    {11, 4, 2, 0, 0},  // EMAIL
    {15, 0, 2, 7, 0},  // TITLE
    {16, 4, 2, 7, 0},  // ROLE
    {19, 4, 2, 7, 0},  // ORG
    {21, 4, 2, 7, 2},  // NOTE
    {25, 4, 2, 7, 0},  // SOUND
    {27, 4, 2, 4, 2},  // URL
    {34, 4, 2, 4, 2},  // GN
    {39, 4, 2, 4, 2},  // X-IM
};

constexpr Codes kVCalCodes[] = {
    {3, 4, 2, 7, 2},   // SUMMARY
    {7, 4, 2, 7, 2},   // DALARM
    {10, 4, 2, 7, 2},  // DESCRIPTION (also the vNote's)
    {14, 4, 2, 7, 2},  // LOCATION
    {17, 4, 2, 0, 0},  // ATTENDEE
};

template <size_t Size, size_t N>
constexpr void fill(tVItemCode (&charset)[Size], tVItemCode (&encoding)[Size],
                    const Codes (&codes)[N], uint32_t number) {
  for (uint32_t i = 0; i < Size; ++i) {
    charset[i] = {i, 0};
    encoding[i] = {i, 0};
  }
  for (const Codes &c : codes) {
    charset[c.nPosition].nCode = number == 2 ? c.nCharset2 : c.nCharset01;
    encoding[c.nPosition].nCode = number == 2 ? c.nEncoding2 : c.nEncoding01;
  }
}

constexpr tVItemEncodingTemplet makeTemplet(uint32_t number) {
  tVItemEncodingTemplet t{};
  t.nTemplet = number;
  fill(t.vCardCharset, t.vCardEncoding, kVCardCodes, number);
  fill(t.vCalCharset, t.vCalEncoding, kVCalCodes, number);
  return t;
}

}  // namespace

const tVItemEncodingTemplet g_ptVitemEncodingTemplet[3] = {makeTemplet(0), makeTemplet(1),
                                                           makeTemplet(2)};
const tVItemEncodingTemplet *g_ptVItemEncConfig = &g_ptVitemEncodingTemplet[0];

void smldsVItemSetTemplet(uint32_t templet) {
  g_ptVItemEncConfig = &g_ptVitemEncodingTemplet[templet > 2 ? 0 : templet];
}

uint8_t smldsVItemGetTempletCharset(tVItemKind kind, uint32_t position) {
  if (kind == SMLDS_VITEM_VCARD) {
    return position < SMLDS_VCARD_TEMPLET_SIZE ? g_ptVItemEncConfig->vCardCharset[position].nCode
                                               : 0;
  }
  return position < SMLDS_VCAL_TEMPLET_SIZE ? g_ptVItemEncConfig->vCalCharset[position].nCode : 0;
}

uint8_t smldsVItemGetTempletEncoding(tVItemKind kind, uint32_t position) {
  if (kind == SMLDS_VITEM_VCARD) {
    return position < SMLDS_VCARD_TEMPLET_SIZE ? g_ptVItemEncConfig->vCardEncoding[position].nCode
                                               : 0;
  }
  return position < SMLDS_VCAL_TEMPLET_SIZE ? g_ptVItemEncConfig->vCalEncoding[position].nCode : 0;
}
