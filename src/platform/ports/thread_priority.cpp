/*
 * Turns a TimingPriority into fixed text; a value outside the enumeration reads as "normal".
 */
#include "platform/ports/thread_priority.h"

namespace zeb {

const char* priority_name(TimingPriority p) {
    switch (p) {
    case TimingPriority::RealTime:
        return "real-time";
    case TimingPriority::Raised:
        return "raised";
    case TimingPriority::Normal:
        return "normal";
    }
    return "normal";
}

} // namespace zeb
