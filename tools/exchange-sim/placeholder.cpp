// Placeholder until the simulator lands.
namespace dravin { [[maybe_unused]] static int placeholder_sim; }
