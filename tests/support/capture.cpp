/*
 * Redirects a standard stream through GoogleTest's internal capture while the body runs, flushing
 * C++ and C buffers before and after so that the returned text holds just its output.
 */
#include "capture.h"

#include <cstdio>
#include <iostream>

#include <gtest/gtest.h>

std::string captureStdout(const std::function<void()>& body) {
  std::cout.flush();
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  body();
  std::cout.flush();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

std::string captureStderr(const std::function<void()>& body) {
  std::cerr.flush();
  std::fflush(stderr);
  testing::internal::CaptureStderr();
  body();
  std::cerr.flush();
  std::fflush(stderr);
  return testing::internal::GetCapturedStderr();
}
