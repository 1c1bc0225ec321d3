/*
 * Takes the folder off a path first, so that a dot in a folder name cannot cut the title short,
 * then lower-cases what follows the first character.
 */
#include "apptitle.h"

#include "lowercase.h"

std::string FileNameOf(std::string_view programPath)
{
    const auto slash = programPath.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? programPath
                                                       : programPath.substr(slash + 1));
}

std::string ApplicationTitleFromPath(std::string_view programPath)
{
    const std::string fileName = FileNameOf(programPath);
    const std::string_view name = std::string_view(fileName).substr(0, fileName.find('.'));
    // A path ending in a slash or a name like ".profile" stops here; substr(1) on an empty view
    // would throw.
    if (name.empty()) return {};
    // The first character whole, however many bytes it takes in UTF-8.
    std::size_t first = 1;
    while (first < name.size() && (static_cast<unsigned char>(name[first]) & 0xC0) == 0x80) ++first;
    return std::string(name.substr(0, first)) + LowerCaseUtf8(name.substr(first));
}
