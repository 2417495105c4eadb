#pragma once
// The pictures and the symbol font carried by the kit.
namespace KitResources {
// Registers them once; a static library drops resources nobody refers to, so every reader of ":/"
// paths of the kit calls this first. Any thread.
void ensure();
}  // namespace KitResources
