#include <cstdio>

int main() {
  std::puts("usage: quintara-cli probe FILE...");
  return 2;
}
