// The holder of the precompiled header that the widget tests share (cmake/OrvexTest.cmake).
