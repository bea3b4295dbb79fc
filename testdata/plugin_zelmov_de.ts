<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>BlockEditor</name>
    <message>
        <location filename="../block_editor.cpp" line="101"/>
        <source>ZELMOV+</source>
        <translation>ZELMOV+ (Deutsch)</translation>
    </message>
    <message>
        <source>Set All</source>
        <translation>Alles setzen</translation>
    </message>
    <message>
        <source>Clear All</source>
        <translatorcomment>not a translation</translatorcomment>
        <translation>Alles löschen</translation>
    </message>
    <message>
        <source>&lt;b&gt;</source>
        <translation>&lt;fett&gt;</translation>
    </message>
    <message>
        <source>Save &amp; Exit</source>
        <translation>Speichern &amp; Beenden</translation>
    </message>
    <message>
        <source>Minimum object size
(cells)</source>
        <translation>Minimale Objektgröße
(Zellen)</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BlockEditorSettings</name>
    <message>
        <source>Sensitivity</source>
        <translation>Empfindlichkeit</translation>
    </message>
</context>
</TS>
