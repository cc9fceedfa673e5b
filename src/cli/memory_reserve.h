// MemoryReserve: memory set aside when varnex-cli starts and given back the first time an
// allocation fails, so that the run that ran out can still close its files, keep its manifest
// and say "ERROR: out of memory" instead of ending in an abort: the allocation that failed
// still fails (std::bad_alloc), and what handles it has the reserve's room. Set aside again
// between inputs, where there is memory for it.
#pragma once

namespace varnex::cli {

// Sets the reserve aside and takes over the allocations that fail; false when there is not even
// memory for the reserve. Done once before main (a program without room to start says "ERROR:
// out of memory" and ends with status 1 then).
bool SetMemoryReserveAside();
// Sets the reserve aside again after an allocation failed and took it, where memory allows.
void RenewMemoryReserve();
// Gives the reserve back before a step that fails without asking operator new (a thread the
// system cannot start), so that the failure has room to be thrown; renewed after it.
void GiveBackMemoryReserve();

}  // namespace varnex::cli
