/*
 * Passes the command line to run_program; main returns 0 afterwards.
 */
#include "mainwindow/startup_options.h"

int main(int argc, char *argv[])
{
    run_program(argc, argv);
}
