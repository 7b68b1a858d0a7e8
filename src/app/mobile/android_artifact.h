#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "common/enum_names.h"

namespace lumra::app {

// The two Android packages: the unsigned debug APK to try on a phone, and
// the signed release bundle for Google Play.
enum class AndroidArtifact { Apk, Aab };

// Where Gradle writes the artifact, relative to the product folder.
std::string_view androidArtifactFolder(AndroidArtifact artifact);

// The artifact's file, relative to the product folder.
std::string androidArtifactFile(AndroidArtifact artifact);

}  // namespace lumra::app

namespace lumra {

template <>
struct EnumNames<app::AndroidArtifact> {
    static constexpr std::array<std::pair<app::AndroidArtifact, std::string_view>, 2> table{{
        {app::AndroidArtifact::Apk, "apk"}, {app::AndroidArtifact::Aab, "aab"}}};
};

}  // namespace lumra
