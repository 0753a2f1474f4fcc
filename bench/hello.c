/* The floor for a short-lived program: a static C program that starts,
   writes one line and ends. */
#include <stdio.h>

int main(void) {
  puts("hello");
  return 0;
}
