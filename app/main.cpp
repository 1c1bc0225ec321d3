/*
 * Answers command-line options before constructing the application, then creates the form and runs
 * it.
 */
#include "commandline.h"
#include "tapplication.h"

int main(int argc, char *argv[])
{
    if (const auto exitCode = HandleCommandLine(argc, argv)) return *exitCode;
    TApplication Application(argc, argv);
    if (!Application.CreateForm()) return 1;
    return Application.Run();
}
