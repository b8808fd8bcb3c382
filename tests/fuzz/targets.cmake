# The fuzz entries: each fuzz_<name>.cpp with the libraries it reads through. Both the ordinary
# build (replays) and the libFuzzer build (runs) take them from here.
set(ORVEXWS_FUZZ_TARGETS picvert)
set(ORVEXWS_FUZZ_LIBS_picvert picvert)
