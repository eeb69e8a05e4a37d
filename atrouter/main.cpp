// The router program: hands over to the router process's start-up.
#include "ql_process.h"

int main() {
  ql_main_loop();
}
