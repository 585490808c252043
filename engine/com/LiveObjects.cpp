/*
 * Keeps one process-wide atomic counter that each object creation raises and each destruction
 * lowers; LiveObjectCount reads it.
 */
#include "engine/com/LiveObjects.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<long> liveObjects{0};
}

void ObjectCreated() { liveObjects.fetch_add(1, std::memory_order_relaxed); }
void ObjectDestroyed() { liveObjects.fetch_sub(1, std::memory_order_relaxed); }
long LiveObjectCount() { return liveObjects.load(std::memory_order_relaxed); }

}  // namespace engine
