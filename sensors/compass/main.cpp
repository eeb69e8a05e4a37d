/*
 * Hands control to ecs_main, whose result becomes the exit status.
 */
#include "ecs_daemon.h"

int main() {
  return ecs_main();
}
