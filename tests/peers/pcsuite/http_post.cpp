// The POST over a fresh connection closed after the reply; the body is read
// by Content-Length, as chunks, or to the end of the connection.
#include "http_post.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace pcsuite {

namespace {

// Appends to `out` until the peer closes, which is the only true result. The deadline is fixed on
// entry, so data trickling in does not extend it; on false, `out` keeps what had arrived.
bool readAll(int fd, std::string &out, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  char buf[8192];
  for (;;) {
    int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    end - std::chrono::steady_clock::now())
                                    .count());
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) return false;
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buf, static_cast<size_t>(n));
  }
}

std::string lower(std::string s) {
  // tolower is undefined for negative values other than EOF, hence the cast for bytes above 127.
  for (char &c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

HttpReply httpPost(const std::string &url, const std::string &contentType,
                   const std::vector<uint8_t> &body, int timeoutMs) {
  HttpReply r;
  if (url.compare(0, 7, "http://") != 0) return r;
  size_t slash = url.find('/', 7);
  std::string hostPort = url.substr(7, slash == std::string::npos ? std::string::npos : slash - 7);
  std::string path = slash == std::string::npos ? "/" : url.substr(slash);
  std::string host = hostPort, port = "80";
  size_t colon = hostPort.rfind(':');
  if (colon != std::string::npos)
    host = hostPort.substr(0, colon), port = hostPort.substr(colon + 1);
  addrinfo hints{}, *ai = nullptr;
  hints.ai_socktype = SOCK_STREAM;
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &ai) != 0 || !ai) return r;
  int fd = socket(ai->ai_family, SOCK_STREAM, 0);
  bool connected = fd >= 0 && connect(fd, ai->ai_addr, ai->ai_addrlen) == 0;
  // Must come after connect, which reads the address out of this list.
  freeaddrinfo(ai);
  if (!connected) {
    if (fd >= 0) close(fd);
    return r;
  }
  std::string req =
      "POST " + path + " HTTP/1.1\r\nHost: " + hostPort + "\r\nContent-Type: " + contentType +
      "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
  req.append(body.begin(), body.end());
  // write may take only part of the request, so the loop goes on from the bytes already sent.
  for (size_t sent = 0; sent < req.size();) {
    ssize_t n = write(fd, req.data() + sent, req.size() - sent);
    if (n <= 0) {
      close(fd);
      return r;
    }
    sent += static_cast<size_t>(n);
  }
  std::string in;
  readAll(fd, in, timeoutMs);
  close(fd);
  size_t headEnd = in.find("\r\n\r\n");
  if (headEnd == std::string::npos || in.compare(0, 5, "HTTP/") != 0) return r;
  // In "HTTP/1.1 200 OK" the number starts after the first space, and atoi stops at the next one,
  // giving 200.
  r.status = atoi(in.c_str() + in.find(' ') + 1);
  // Lowering keeps the length, so offsets found in `head` also fit `in`, from which values are cut
  // with their case intact.
  std::string head = lower(in.substr(0, headEnd));
  std::string rest = in.substr(headEnd + 4);
  auto header = [&](const char *name) -> std::string {
    // The leading line break ties the match to the start of a line; the 3 added below covers that
    // break and the colon.
    size_t at = head.find(std::string("\r\n") + name + ":");
    if (at == std::string::npos) return "";
    at += strlen(name) + 3;
    size_t e = head.find("\r\n", at);
    std::string v = in.substr(at, (e == std::string::npos ? headEnd : e) - at);
    while (!v.empty() && v[0] == ' ') v.erase(0, 1);
    return v;
  };
  r.contentType = header("content-type");
  std::string length = header("content-length");
  // Chunked coding is tested first, so a Content-Length beside it is ignored.
  if (lower(header("transfer-encoding")).find("chunked") != std::string::npos) {
    std::string out;
    // For "5\r\nhello\r\n0\r\n\r\n" the size line ends at 1, the data starts at 3 and the next
    // size is read at 10, where 0 ends the loop. A chunk cut short is dropped with all after it.
    for (size_t at = 0; at < rest.size();) {
      size_t e = rest.find("\r\n", at);
      if (e == std::string::npos) break;
      size_t n = strtoul(rest.c_str() + at, nullptr, 16);
      if (n == 0 || e + 2 + n > rest.size()) break;
      out += rest.substr(e + 2, n);
      at = e + 2 + n + 2;
    }
    rest = out;
  } else if (!length.empty()) {
    size_t n = strtoul(length.c_str(), nullptr, 10);
    // The length only trims surplus bytes; a body shorter than announced is passed on as it is.
    if (n < rest.size()) rest.resize(n);
  }
  r.body.assign(rest.begin(), rest.end());
  return r;
}

}  // namespace pcsuite
