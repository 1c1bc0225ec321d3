#include "tapplication.h"

int main(int argc, char *argv[])
{
    TApplication Application(argc, argv);
    if (!Application.CreateForm()) return 1;
    return Application.Run();
}
