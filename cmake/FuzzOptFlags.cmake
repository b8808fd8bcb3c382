# Optimisation of the libFuzzer builds: line tables are all a fault's stack trace needs, and
# full debug information made these builds about a fifth slower to compile (measured on the
# support library with clang 14).
set(ORVEXWS_FUZZ_OPT_FLAGS "-O1 -gline-tables-only -DNDEBUG")
