// Placeholder so the library has a source until its first unit lands.
namespace dravin { [[maybe_unused]] static int placeholder_programs; }
