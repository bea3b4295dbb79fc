// Texts of the motion plug-in: module and file names, translation contexts,
// style file names and sections. Code and tests both use these, so a text is
// written once.
#pragma once

namespace plugin_texts {

// The module's name in its translation files' names.
inline constexpr char kModuleName[] = "plugin_zelmov";
// Translation file: folder, module name, language code.
inline constexpr char kTranslationPathPattern[] = "%s/%s_%s.ts";
// Folder used when the host gives none.
inline constexpr char kCurrentFolder[] = ".";
// Environment variable consulted when the host gives no language.
inline constexpr char kLanguageVariable[] = "LANG";

// Translation contexts.
inline constexpr char kContextBlockEditor[] = "BlockEditor";
inline constexpr char kContextBlockEditorSettings[] = "BlockEditorSettings";

// Element names of the translation source format that the reader knows.
inline constexpr char kTsName[] = "name";
inline constexpr char kTsSource[] = "source";
inline constexpr char kTsTranslation[] = "translation";

}  // namespace plugin_texts
