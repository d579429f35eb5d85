// A player-like folder on disk, as the player's installation lays it out:
//   <root>\Plugins\in_quorvel.dll and gen_quorvel.dll (the DLLs as built, as the installer
//   puts them) and any fixture plug-ins beside them.
// Each folder has a name of its own, so every folder loads a fresh copy of the DLL with
// fresh process-wide state. The folder and everything in it is removed at the end; what a
// library still loaded holds back goes when a later folder is made after its process.
#pragma once

#include <string>

namespace host {

// Folder of the running program, with a trailing backslash: the build puts the DLL,
// the fixture plug-ins and the test programs side by side.
std::string build_folder();

class player_folder {
public:
    // parent: where the folder is made (the temporary folder when empty).
    explicit player_folder(const std::string& parent = "");
    ~player_folder();
    player_folder(const player_folder&) = delete;
    player_folder& operator=(const player_folder&) = delete;

    const std::string& root() const { return root_; }  // with a trailing backslash
    std::string plugins() const { return root_ + "Plugins\\"; }
    std::string plugin_path() const { return plugins() + "in_quorvel.dll"; }
    std::string settings_path() const { return plugins() + "in_quorvel.ini"; }

    // Copies a DLL of the build into Plugins under the given name.
    void add_plugin(const std::string& built_name, const std::string& installed_name) const;
    // Deletes a file of Plugins, say in_quorvel.dll for a folder with the companion alone.
    void remove_plugin(const std::string& installed_name) const;
    void set_setting(const std::string& section, const std::string& key,
                     const std::string& value) const;
    // Writes a file below the root, creating its folders; returns its full path.
    std::string write_file(const std::string& relative, const std::string& bytes) const;

private:
    std::string root_;
};

// Removes a folder and everything below it; long paths included.
void remove_tree(const std::string& folder);

}  // namespace host
