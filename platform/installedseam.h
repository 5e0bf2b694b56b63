#pragma once

// The one pattern behind the window's seams (restarts, tips and questions,
// file and colour choosers): a class derives from InstalledSeam<itself>;
// the program uses `current()`, which is the installed object or else a
// default-constructed one that does the real thing. Tests install a
// subclass; an installed object that is destroyed uninstalls itself.
template <typename Seam>
class InstalledSeam
{
public:
    // The installed object, else the default one.
    static Seam *current()
    {
        static Seam fallback;
        Seam *installed = slot();
        return installed ? installed : &fallback;
    }

    // Not owned; nullptr goes back to the default.
    static void install(Seam *seam) { slot() = seam; }

protected:
    InstalledSeam() = default;
    ~InstalledSeam()
    {
        if (slot() == static_cast<Seam *>(this))
            slot() = nullptr;
    }

private:
    static Seam *&slot()
    {
        static Seam *installed = nullptr;
        return installed;
    }
};
