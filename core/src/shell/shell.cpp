/*
 * Creates the event bus at construction, so events() has one to dereference.
 */
#include "shell/shell.h"

namespace qv::shell {

Shell::Shell() : m_events(std::make_shared<EventBus>()) {}

}  // namespace qv::shell
