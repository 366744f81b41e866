#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace test_x {

// A TCP port of this machine that is held bound but not listened on: connecting to it is
// refused, as to a display that ssh forwarded once and forwards no longer.
class PortNobodyListensOn {
 public:
  PortNobodyListensOn() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      port_ = ntohs(address.sin_port);
    }
  }
  ~PortNobodyListensOn() {
    if (fd_ >= 0) ::close(fd_);
  }
  PortNobodyListensOn(const PortNobodyListensOn&) = delete;
  PortNobodyListensOn& operator=(const PortNobodyListensOn&) = delete;

  // 0 when no port could be held.
  int port() const { return port_; }

 private:
  int fd_;
  int port_ = 0;
};

}  // namespace test_x
