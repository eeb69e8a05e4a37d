/*
 * Passes the arguments on and returns quillotservice_main's result as exit status.
 */
#include "quillotservice_main.h"

int main(int argc, char **argv) {
  return quillotservice_main(argc, argv);
}
