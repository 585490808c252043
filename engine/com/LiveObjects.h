// The count of live engine objects, for tests that prove nothing leaked.
#pragma once

namespace engine {

void ObjectCreated();
void ObjectDestroyed();
long LiveObjectCount();

}  // namespace engine
