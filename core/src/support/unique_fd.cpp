/*
 * Closes the held descriptor on move assignment and destruction; a negative one means nothing is
 * held.
 */
#include "support/unique_fd.h"

#include <unistd.h>

namespace qv {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  // Without this check, a self-move would close the descriptor and keep its stale number.
  if (this != &other) {
    if (m_fd >= 0) {
      ::close(m_fd);
    }
    m_fd = std::exchange(other.m_fd, -1);
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  if (m_fd >= 0) {
    ::close(m_fd);
  }
}

}  // namespace qv
