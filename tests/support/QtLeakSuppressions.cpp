// Qt's offscreen platform plugin keeps a few screen objects alive until process exit;
// they are not ours, so LeakSanitizer is told to ignore allocations made inside Qt.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt5Gui.so\n"
           "leak:libqoffscreen.so\n"
           "leak:libfontconfig.so\n";
}
