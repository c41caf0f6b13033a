// How the program asks the system for the memory of its pictures.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zel::platform {

// Freed blocks stay with the process for the next picture instead of going back to the system,
// which would hand them out again as fresh pages, each faulted in and zeroed one by one: for a
// program that works through pictures one after another, the memory kept is about what one
// picture needed. Every thread takes its blocks from the same heap, so that a block one thread
// freed serves the next picture on any other: pictures made at once on several threads then keep
// what they hold together, not what each thread's largest picture held. Called once, before the
// work begins and before any thread is started.
void KeepFreedBlocksForReuse();

// Gives the freed blocks kept for reuse back to the system: for a program that waits for its user
// between jobs, so that it does not hold a picture's worth of memory while it waits.
void GiveBackFreedBlocks();

// The memory the program may use, in bytes: the machine's physical memory, or less when the
// process's control group (a container, a service's slice) is limited to less. 0 when the system
// does not say.
std::uint64_t UsableMemory();

// Asks the system to back the whole huge pages inside the block with huge pages, so that a large
// picture costs a few dozen page faults instead of thousands; nothing where the system offers
// none.
void AdviseHugePages(void* block, std::size_t bytes);

}  // namespace zel::platform
