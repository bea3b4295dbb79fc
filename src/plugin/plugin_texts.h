// Texts of the motion plug-in: module and file names, translation contexts,
// style file names and sections, the plug-in log's file name and lines. Code
// and tests both use these, so a text is written once.
#pragma once
#include <cstdint>

#include "platform/win_types.h"

namespace plugin_texts {

// The module's name in its translation files' names.
inline constexpr char kModuleName[] = "plugin_zelmov";
// Translation file: folder, module name, language code.
inline constexpr char kTranslationPathPattern[] = "%s/%s_%s.ts";
// Folder used when the host gives none.
inline constexpr char kCurrentFolder[] = ".";
// Environment variable consulted when the host gives no language.
inline constexpr char kLanguageVariable[] = "LANG";

// Help files: the topic folder of the plug-in, the pieces of the candidate
// paths (folder + "/doc/" + topic + "/help_" + language + ".htm"; folder +
// "\\" + module + "_" + language + ".chm"), the fallback language, the
// probe's open mode and the texts handed to the shell and HTML Help.
inline constexpr char kHelpTopicFolder[] = "Motion";
inline constexpr char kHelpDocFolder[] = "/doc/";
inline constexpr char kHelpHtmlPrefix[] = "/help_";
inline constexpr char kHelpHtmlSuffix[] = ".htm";
inline constexpr char kHelpCompiledSeparator[] = "\\";
inline constexpr char kHelpCompiledJoin[] = "_";
inline constexpr char kHelpCompiledSuffix[] = ".chm";
inline constexpr char kHelpFallbackLanguage[] = "en";
inline constexpr WCHAR kHelpShellVerb[] = u"open";
inline constexpr WCHAR kHelpTopicJoin[] = u"::/";

// Translation contexts.
inline constexpr char kContextBlockEditor[] = "BlockEditor";
inline constexpr char kContextBlockEditorSettings[] = "BlockEditorSettings";

// Element names of the translation source format that the reader knows.
inline constexpr char kTsName[] = "name";
inline constexpr char kTsSource[] = "source";
inline constexpr char kTsTranslation[] = "translation";

// Log file: folder, prefix, year, month, day, hour, minute, second (local time).
inline constexpr char kLogNamePattern[] = "%s/plugin_zelmov-%s%04d-%02d-%02d-%02d-%02d-%02d.log";
inline constexpr char kLogPrefixDisplay[] = "";
inline constexpr char kLogPrefixSearch[] = "search-";  // no repaint callback

// Masks of the log lines: one severity bit (7..0) and one category bit (23..8).
namespace LogMask {
inline constexpr uint32_t kEntry = 0x8008;           // entry points of the host operations
inline constexpr uint32_t kMotionMapValid = 0x8010;  // a valid motion map arrived
inline constexpr uint32_t kMotionMapCells = 0x8040;  // the motion map, row by row
inline constexpr uint32_t kDumpWritten = 0x2040;     // a configuration dump was written
inline constexpr uint32_t kAlarm = 0x0408;           // an alarm state change
inline constexpr uint32_t kSequence = 0x0210;        // the RTP sequence number
}  // namespace LogMask

// Line texts; each line is the text, then its value where one follows.
inline constexpr char kLogConfigureAlg[] = "configure alg: 0x";        // algorithm id, hex
inline constexpr char kLogConfigureConfig[] = "configure config: 0x";  // configuration version, hex
inline constexpr char kLogDumpWritten[] = " written";                  // after the dump file's name
// Configuration dump: the log file's full name, then the dump counter.
inline constexpr char kDumpNamePattern[] = "%s-input-%d.qxa";
inline constexpr char kLogProcessVcaData[] = "processVcaData ";        // packet length
inline constexpr char kLogSequenceNumber[] = "sequence number: ";      // RTP sequence number
inline constexpr char kLogValidMotionMap[] = "valid motionMap received";
inline constexpr char kLogMotionMapCellEnd[] = " ";  // after each cell's value
inline constexpr char kLogAlarm[] = "Alarm ";        // then the packet time
inline constexpr char kLogAlarmState[] = ": 0x";     // then the new state, hex

// Option keys of getOption and setOption (compared exactly) and the answers.
inline constexpr char kOptionAlarmStateInfo[] = "alarmStateInfo";
inline constexpr char kOptionHelpPath[] = "helpPath";
inline constexpr char kOptionSearchLayer[] = "searchlayer";
inline constexpr char kOptionInfo[] = "info";
inline constexpr char kOptionCanConvertFrom[] = "canConvertFrom";
inline constexpr char kOptionConfigMode[] = "configMode";
inline constexpr char kOptionPropertyPanel[] = "propertyPanel";
// Alarm start and last time: seconds and milliseconds each.
inline constexpr char kAlarmStateInfoFormat[] =
    "<alarm><start>%d.%03d</start><end>%d.%03d</end><info>ZELMOV+</info><id>-1</id><text>ZELMOV+</text></alarm>";
// Search layer, pre, post, motion.
inline constexpr char kInfoFormat[] = "<info><search layer='%d' pre='%d' post='%d'/><config motion='%d'/></info>";
inline constexpr char kSearchLayerFormat[] = "%d";
inline constexpr char kVersionIdFormat[] = "0x%08x";
inline constexpr char kVersionIdSeparator = '|';
// The configMode value that switches config mode on.
inline constexpr char kConfigModeOn[] = "true";

// Style folder under the host folder, its two style files (dark and light
// background) and the icon font registered from it.
inline constexpr char kStyleFolder[] = "\\style";
inline constexpr char kStyleFileDark[] = "style\\0\\style.xml";
inline constexpr char kStyleFileLight[] = "style\\1\\style.xml";
inline constexpr char kIconFontFile[] = "Quelt-Icon.ttf";
inline constexpr char kPathSeparator = '\\';

// Elements and attributes of a style file.
inline constexpr char kStyleColour[] = "color";
inline constexpr char kStyleFonts[] = "fonts";
inline constexpr char kStyleFont[] = "font";
inline constexpr char kStyleBackground[] = "background";
inline constexpr char kStyleForeground[] = "foreground";
inline constexpr char kStylePen[] = "pen";
inline constexpr char kStyleId[] = "id";
inline constexpr char kStyleSize[] = "size";
inline constexpr char kStyleMin[] = "min";
inline constexpr char kStyleMax[] = "max";

// Default font faces.
inline constexpr char kFaceArial[] = "Arial";
inline constexpr char kFaceIcon[] = "Quelt Icon";
// The text whose extent a created font records.
inline constexpr WCHAR kDigitSample[] = u"0123456789";

}  // namespace plugin_texts
