// The holder of the precompiled header that the test executables without widgets share
// under clang (cmake/OrvexTest.cmake).
