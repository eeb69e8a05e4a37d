#include "ql_process.h"

int main() {
  ql_main_loop();
}
