// The published coefficients depend on each product being rounded before it is added. The
// project's build compiles src/core with -ffp-contract=off, a flag R CMD check counts as not
// portable; the package asks for the same by pragma, included first in every file it compiles.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif
