/*
 * Holds the one process-wide registry, built on first use.
 */
#include "platform/inspect/Inspect.h"

namespace mt::inspect {

Registry& Registry::instance() {
  static Registry registry;
  return registry;
}

}  // namespace mt::inspect
