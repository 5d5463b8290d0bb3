#include "core/buildsettings.h"

#include <cstdio>

int main()
{
    std::printf("%s %s\n", BuildSettings::APP_NAME, BuildSettings::VERSION);
    return 0;
}
