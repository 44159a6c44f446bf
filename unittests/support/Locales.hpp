#pragma once
// Locales of our own for the tests of the report's encoding, built with localedef into a
// scratch folder and selected with LOCPATH, so that no test depends on what the machine has
// installed.

#include <filesystem>
#include <string>

namespace testsupport {

// Builds the locale `name` (for example "el_GR.ISO-8859-7") from the source `source` ("el_GR")
// and the character map `charmap` ("ISO-8859-7") into `folder`; throws when localedef fails.
void buildLocale(const std::filesystem::path& folder, const std::string& source,
                 const std::string& charmap, const std::string& name);

}  // namespace testsupport
