#include "frontend/owl_main.h"

int main(int argc, char** argv) { return frontend::OwlMain(argc, argv); }
