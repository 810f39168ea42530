// Where the bundles this build made lie: the folders a host is given.
#pragma once

#include <juce_core/juce_core.h>

namespace builtBundles
{
/** The module binary lies in Contents/<architecture>/ inside the bundle. */
inline juce::File bundleOf (const char* module) { return juce::File (module).getParentDirectory().getParentDirectory().getParentDirectory(); }

inline const auto generator = bundleOf (MIRELKA_BUNDLE_MODULE);
inline const auto reader = bundleOf (MIRELKA_READER_MODULE);
} // namespace builtBundles
