#include "tnc_task.h"

int main() {
  return smldsMain();
}
