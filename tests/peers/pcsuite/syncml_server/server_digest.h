// The server's own MD5 (RFC 1321) and base64 (RFC 4648), for checking the
// phone's credentials independently of the phone's code.
#pragma once

#include <string>

namespace syncml_server {

std::string md5Raw(const std::string &data);  // 16 bytes
std::string base64(const std::string &data);
// "" when the text is not base64.
std::string unbase64(const std::string &text);
// b64(md5(b64(md5(user ":" password)) ":" nonce)), the md5 credential.
std::string md5Credential(const std::string &user, const std::string &password,
                          const std::string &nonce);

}  // namespace syncml_server
