/*
 * Cuts the idea to the length a publish sends, counted in code points rather than bytes.
 */
#include "app/publish/publish_texts.h"

#include <cstddef>

#include "app/workspace/unicode_text.h"

namespace lumra::app {

namespace {

constexpr std::size_t kPublishIdeaLength = 200;

}  // namespace

std::string publishIdea(std::string_view idea) { return firstCodePoints(idea, kPublishIdeaLength); }

}  // namespace lumra::app
