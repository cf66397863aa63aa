/*
 * Hands the command line to AppStartup::run and returns its result as exit code.
 */
#include "src/views/AppStartup.h"

int main(int argc, char* argv[])
{
    return orvale::AppStartup::run(argc, argv);
}
