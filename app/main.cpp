/*
 * Hands the process's arguments to runDiagnova() and returns its result as the exit status.
 */
#include "app/shell/startupframe.h"

int main(int argc, char* argv[])
{
    return runDiagnova(argc, argv);
}
