#include "core/state.h"

namespace dravin::app {

namespace {
State g_state;
State *g_current = &g_state;
} // namespace

State &state() { return *g_current; }

ScopedState::ScopedState() : current_(std::make_unique<State>()), previous_(g_current)
{
    g_current = current_.get();
}

ScopedState::~ScopedState() { g_current = previous_; }

} // namespace dravin::app
