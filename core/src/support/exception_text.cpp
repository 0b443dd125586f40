/*
 * Rethrows the held exception so the catch clauses can sort it; failure must not be null.
 */
#include "support/exception_text.h"

namespace qv {

std::string exception_text(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown failure";
  }
}

}  // namespace qv
