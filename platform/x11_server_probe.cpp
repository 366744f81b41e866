#include "platform/x11_server_probe.h"

#include <X11/X.h>
#include <X11/Xauth.h>
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// "[protocol/]host:number[.screen]", read as Xlib reads it: the protocol up to the last '/',
// the host up to the last ':'.
struct DisplayName {
  std::optional<std::string> protocol;
  std::string host;
  unsigned number = 0;
  unsigned screen = 0;
};

bool read_digits(const std::string& text, unsigned& value) {
  if (text.empty() || text.size() > 9) return false;
  if (text.find_first_not_of("0123456789") != std::string::npos) return false;
  value = static_cast<unsigned>(std::stoul(text));
  return true;
}

std::optional<DisplayName> parse_display_name(const std::string& name) {
  DisplayName parsed;
  std::string rest = name;
  const std::size_t slash = rest.rfind('/');
  if (slash != std::string::npos) {
    parsed.protocol = rest.substr(0, slash);
    rest = rest.substr(slash + 1);
  }
  const std::size_t colon = rest.rfind(':');
  if (colon == std::string::npos) return std::nullopt;
  parsed.host = rest.substr(0, colon);
  const std::string display = rest.substr(colon + 1);
  const std::size_t dot = display.find('.');
  if (!read_digits(display.substr(0, dot), parsed.number)) return std::nullopt;
  if (dot != std::string::npos && !read_digits(display.substr(dot + 1), parsed.screen)) {
    return std::nullopt;
  }
  return parsed;
}

class Socket {
 public:
  Socket() = default;
  explicit Socket(int fd) : fd_(fd) {}
  Socket(Socket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Socket& operator=(Socket&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }
  bool open() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

int milliseconds_left(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

bool wait_for(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd entry{fd, events, 0};
    const int ready = ::poll(&entry, 1, milliseconds_left(deadline));
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

// A connection that a slow or silent remote host cannot hold past the deadline.
Socket connect_by_deadline(int family, const sockaddr* address, socklen_t length,
                           Clock::time_point deadline) {
  Socket socket(::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!socket.open()) return Socket();
  if (::connect(socket.fd(), address, length) != 0) {
    if (errno != EINPROGRESS && errno != EAGAIN) return Socket();
    int error = 0;
    socklen_t error_length = sizeof error;
    if (!wait_for(socket.fd(), POLLOUT, deadline) ||
        ::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &error_length) != 0 ||
        error != 0) {
      return Socket();
    }
  }
  return socket;
}

// Linux servers listen on an abstract socket and on one in the file system, tried in that
// order.
Socket connect_local(unsigned number, Clock::time_point deadline) {
  const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
  for (const bool abstract : {true, false}) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    if (path.size() + offset >= sizeof address.sun_path) return Socket();
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    // An abstract name is counted by its length, a path by its terminating zero too.
    const std::size_t name_length = offset + path.size() + (abstract ? 0 : 1);
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name_length);
    Socket socket =
        connect_by_deadline(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), length, deadline);
    if (socket.open()) return socket;
  }
  return Socket();
}

Socket connect_tcp(std::string host, unsigned number, Clock::time_point deadline) {
  if (host.empty()) host = "localhost";
  addrinfo hints{};
  hints.ai_flags = AI_ADDRCONFIG | AI_NUMERICSERV;
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
    hints.ai_flags |= AI_NUMERICHOST;
    hints.ai_family = AF_INET6;
  }
  // The port is 16 bits: a large display number wraps, as it does for Xlib.
  const std::string port = std::to_string(static_cast<std::uint16_t>(6000 + number));
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return Socket();
  const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> results(found, ::freeaddrinfo);
  for (const addrinfo* at = found; at != nullptr; at = at->ai_next) {
    Socket socket = connect_by_deadline(at->ai_family, at->ai_addr, at->ai_addrlen, deadline);
    if (socket.open()) return socket;
  }
  return Socket();
}

// The sockets Xlib tries for the name, in its order: a local socket for no host or "unix",
// falling back to TCP on this machine when neither names a protocol; TCP for any other host.
Socket connect_to(const DisplayName& name, Clock::time_point deadline) {
  const bool tcp_protocol = !name.protocol || *name.protocol == "tcp" ||
                            *name.protocol == "inet" || *name.protocol == "inet6";
  if (name.protocol != "unix" && !name.host.empty() && name.host != "unix") {
    return tcp_protocol ? connect_tcp(name.host, name.number, deadline) : Socket();
  }
  if (name.protocol && *name.protocol != "unix") return Socket();
  Socket socket = connect_local(name.number, deadline);
  if (!socket.open() && !name.protocol && name.host.empty()) {
    socket = connect_tcp(name.host, name.number, deadline);
  }
  return socket;
}

// The cookie Xlib would offer on this connection: the authority file's entry for the server's
// address and display number. A server on this machine, by a local socket or by loopback, is
// filed under this machine's name. Only MIT-MAGIC-COOKIE-1 is offered: the other kind Xlib
// knows, XDM-AUTHORIZATION-1, is computed afresh for every connection and is not met today.
struct Cookie {
  std::string name;
  std::string data;
};

Cookie cookie_for(const Socket& socket, unsigned number) {
  sockaddr_storage peer{};
  socklen_t peer_length = sizeof peer;
  if (::getpeername(socket.fd(), reinterpret_cast<sockaddr*>(&peer), &peer_length) != 0) {
    return Cookie();
  }
  unsigned short family = FamilyLocal;
  std::string address;
  if (peer.ss_family == AF_INET) {
    const in_addr& ip = reinterpret_cast<const sockaddr_in&>(peer).sin_addr;
    if (ip.s_addr != htonl(INADDR_LOOPBACK)) {
      family = FamilyInternet;
      address.assign(reinterpret_cast<const char*>(&ip), sizeof ip);
    }
  } else if (peer.ss_family == AF_INET6) {
    const in6_addr& ip = reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr;
    if (IN6_IS_ADDR_V4MAPPED(&ip)) {
      in_addr mapped;
      std::memcpy(&mapped, ip.s6_addr + 12, sizeof mapped);
      if (mapped.s_addr != htonl(INADDR_LOOPBACK)) {
        family = FamilyInternet;
        address.assign(reinterpret_cast<const char*>(&mapped), sizeof mapped);
      }
    } else if (!IN6_IS_ADDR_LOOPBACK(&ip)) {
      family = FamilyInternet6;
      address.assign(reinterpret_cast<const char*>(&ip), sizeof ip);
    }
  } else if (peer.ss_family != AF_UNIX) {
    return Cookie();
  }
  if (family == FamilyLocal) {
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0) return Cookie();
    address = host;
  }
  const std::string display = std::to_string(number);
  char kind[] = "MIT-MAGIC-COOKIE-1";
  char* kinds[] = {kind};
  int kind_lengths[] = {static_cast<int>(sizeof kind - 1)};
  Xauth* entry = XauGetBestAuthByAddr(
      family, static_cast<unsigned short>(address.size()), address.data(),
      static_cast<unsigned short>(display.size()), display.data(), 1, kinds, kind_lengths);
  if (entry == nullptr) return Cookie();
  Cookie cookie{std::string(entry->name, entry->name_length),
                std::string(entry->data, entry->data_length)};
  XauDisposeAuth(entry);
  return cookie;
}

void put_card16(std::vector<std::uint8_t>& bytes, std::size_t value) {
  bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
  bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void put_padded(std::vector<std::uint8_t>& bytes, const std::string& text) {
  bytes.insert(bytes.end(), text.begin(), text.end());
  bytes.resize(bytes.size() + (4 - text.size() % 4) % 4, 0);
}

// The connection setup request, little-endian: protocol 11.0 and the cookie.
std::vector<std::uint8_t> setup_request(const Cookie& cookie) {
  std::vector<std::uint8_t> bytes{'l', 0};
  put_card16(bytes, 11);
  put_card16(bytes, 0);
  put_card16(bytes, cookie.name.size());
  put_card16(bytes, cookie.data.size());
  put_card16(bytes, 0);
  put_padded(bytes, cookie.name);
  put_padded(bytes, cookie.data);
  return bytes;
}

bool send_all(const Socket& socket, const std::vector<std::uint8_t>& bytes,
              Clock::time_point deadline) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL: a server that hangs up must not end the process with SIGPIPE.
    const ssize_t done =
        ::send(socket.fd(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (done > 0) {
      sent += static_cast<std::size_t>(done);
    } else if (done < 0 && errno == EINTR) {
      continue;
    } else if (done < 0 && errno == EAGAIN) {
      if (!wait_for(socket.fd(), POLLOUT, deadline)) return false;
    } else {
      return false;
    }
  }
  return true;
}

enum class ReadResult { done, closed, timed_out };

ReadResult receive_all(const Socket& socket, std::uint8_t* bytes, std::size_t count,
                       Clock::time_point deadline) {
  std::size_t got = 0;
  while (got < count) {
    const ssize_t done = ::recv(socket.fd(), bytes + got, count - got, 0);
    if (done > 0) {
      got += static_cast<std::size_t>(done);
    } else if (done == 0) {
      return ReadResult::closed;
    } else if (errno == EINTR) {
      continue;
    } else if (errno == EAGAIN) {
      if (!wait_for(socket.fd(), POLLIN, deadline)) return ReadResult::timed_out;
    } else {
      return ReadResult::closed;  // reset by the server
    }
  }
  return ReadResult::done;
}

unsigned card16_at(const std::uint8_t* bytes) { return bytes[0] | (bytes[1] << 8); }

// The server's reply: 8 bytes (status, reason length, version, length of the rest in 4-byte
// units), then the rest: the reason of a refusal, or the server's description, whose byte 20
// is the number of screens.
XServerAnswer read_answer(const Socket& socket, unsigned screen, Clock::time_point deadline) {
  std::uint8_t head[8];
  const ReadResult got = receive_all(socket, head, sizeof head, deadline);
  // A server that starts afresh drops the clients that connected meanwhile.
  if (got == ReadResult::closed) return XServerAnswer::busy;
  if (got == ReadResult::timed_out) return XServerAnswer::nobody;
  std::vector<std::uint8_t> rest(static_cast<std::size_t>(card16_at(head + 6)) * 4);
  if (receive_all(socket, rest.data(), rest.size(), deadline) != ReadResult::done) {
    return XServerAnswer::busy;
  }
  constexpr int kFailed = 0;
  constexpr int kSuccess = 1;
  if (head[0] == kSuccess) {
    const std::size_t screens = rest.size() > 20 ? rest[20] : 0;
    return screen < screens ? XServerAnswer::accepts : XServerAnswer::refuses;
  }
  if (head[0] == kFailed) {
    const std::size_t reason_length = std::min<std::size_t>(head[1], rest.size());
    const std::string reason(rest.begin(), rest.begin() + reason_length);
    // The server's own words when every client slot is taken; any other refusal (no or a
    // wrong cookie, a host not let in, another protocol version) stands.
    if (reason.find("Maximum number of clients") != std::string::npos) return XServerAnswer::busy;
  }
  // Failed for good, or asks for more authentication than Xlib can give.
  return XServerAnswer::refuses;
}

}  // namespace

XServerAnswer ask_x_server(const char* display_name, std::chrono::milliseconds time_limit) {
  if (display_name == nullptr || display_name[0] == '\0') return XServerAnswer::nobody;
  const std::optional<DisplayName> name = parse_display_name(display_name);
  if (!name) return XServerAnswer::nobody;
  const Clock::time_point deadline = Clock::now() + time_limit;
  const Socket socket = connect_to(*name, deadline);
  if (!socket.open()) return XServerAnswer::nobody;
  if (!send_all(socket, setup_request(cookie_for(socket, name->number)), deadline)) {
    return XServerAnswer::busy;
  }
  return read_answer(socket, name->screen, deadline);
}

}  // namespace platform
