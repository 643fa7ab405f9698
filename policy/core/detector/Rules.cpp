// Every rule the detector judges with. Families: request-to-sink (request data reaches code or a
// command), decoded-to-sink (decoded data reaches code), runtime-name (a sink named at run time),
// encoded-blob (an encoded payload with a decoder and a way to run it), process-start (a process fed
// by the request or a form control), socket-shell (a raw socket beside a process or a shell, or
// listening where the visitor says),
// remote-admin (a page that lets whoever calls it act on the server's databases, mail or files, the
// visitor choosing the target; RemoteAdmin.cpp).
#include "Rules.h"

#include <cstddef>

namespace policy::detector {

// Rows are found by position: the row at index n describes the RuleId whose value is n.
// php.visitor-database is the 29th row, index 28, so RuleId::PhpVisitorDatabase must have the
// value 28. A new rule therefore goes at the same place here and in the enum, and rows cannot be
// regrouped by family or language on their own. A row holds the rule's name, its family and the
// explanation. Neighbouring string literals are joined as they stand, so a piece that continues on
// the next line needs its own trailing space, and a lost comma would fuse two fields into one.
static const Rule kRules[] = {
    {"php.request-to-eval", "request-to-sink",
     "Code run from a value the visitor sends (eval, assert, create_function, preg_replace /e): "
     "applications evaluate their own code or templates, never a request value."},
    {"php.request-to-exec", "request-to-sink",
     "A command line taken from the request (system, exec, shell_exec, passthru, popen, proc_open, "
     "backticks): applications pass escaped arguments, not the request itself."},
    {"php.request-function-name", "runtime-name",
     "The function to call is chosen by the visitor ($_GET['f'](...), call_user_func($_POST[..])): "
     "applications map request values to a fixed list of handlers."},
    {"php.register-globals-to-sink", "request-to-sink",
     "A command or code run from a variable that nothing in the file sets and no other file is included "
     "to set: with register_globals, which the pages of old shells count on, the visitor fills it."},
    {"php.request-to-include", "request-to-sink",
     "include or require of a path that starts with request data: the visitor names the code to run "
     "(a remote URL, php://input, an uploaded file); applications include their own files."},
    {"php.request-to-file", "request-to-sink",
     "A file whose whole path the visitor names, written with what the visitor sends: the editor of a "
     "file manager; applications write under their own folders and names."},
    {"php.upload-planted", "request-to-sink",
     "An uploaded file saved where the visitor says (its own name or a posted path with no folder of the "
     "page in front) or under a fixed script name: an uploader that plants pages; applications save "
     "uploads under their own folder."},
    {"php.includes-data-file", "encoded-blob",
     "include or require of an image, text or archive file: code hidden where no one reviews it."},
    {"php.decoded-to-eval", "decoded-to-sink",
     "Code decoded at run time (base64, gz, rot13, hex, reversed) and then evaluated: applications ship "
     "their code readable."},
    {"php.decoded-script-written", "decoded-to-sink",
     "A script (#!, <?php, <%) kept encoded in the page, decoded and written to a file: a dropper of "
     "CGI, Perl or page shells; applications ship their scripts as files."},
    {"php.runtime-sink-name", "runtime-name",
     "A code or command function whose name is put together at run time ('as'.'sert', chr(), decoded "
     "names) and then called: only code hiding from a search does that."},
    {"php.callback-sink", "runtime-name",
     "assert, eval-like or command functions passed by name as a callback (array_map('assert', ..), "
     "ob_start('system')): no application hands a command runner to a callback."},
    {"php.encoded-loader", "encoded-blob",
     "A long encoded literal, a decoder and code run from a computed value in one file: the shape of a "
     "packed payload; applications do not evaluate what they decode."},
    {"php.socket-shell", "socket-shell",
     "A network socket beside a shell (/bin/sh, cmd.exe) or a process whose streams it serves: a bind "
     "or reverse shell; mailers and HTTP clients open sockets but start no shell."},
    {"asp.request-to-execute", "request-to-sink",
     "Execute, ExecuteGlobal or Eval of a request value: classic ASP pages never run visitor text."},
    {"asp.request-to-shell", "request-to-sink",
     "WScript.Shell or Shell.Application run with a command line from the request."},
    {"asp.request-to-file", "request-to-sink",
     "A file whose whole path comes from the request created, saved, copied or moved: a file manager."},
    {"asp.decoded-to-execute", "decoded-to-sink",
     "Execute or Eval of text put together from character codes or a decoding function: code hidden "
     "from review."},
    {"asp.runtime-object-name", "runtime-name",
     "A shell or file-system object whose class name is built at run time (\"WScr\"&\"ipt.Shell\", "
     "Chr()): an ordinary page names its objects plainly."},
    {"asp.eval-alias", "runtime-name",
     "eval or Execute called through a variable or an object member ({'E': eval}.E(x)): the name of "
     "the sink hidden from a search."},
    {"asp.script-encoded", "encoded-blob",
     "A page encoded with the script encoder (#@~^ ... ^#~@): the server decodes and runs it, and no "
     "one can review it; sites that still ship such pages should list them."},
    {"asp.socket-shell", "socket-shell",
     "A socket object beside a command shell (cmd.exe) in a classic ASP page."},
    {"aspx.request-to-process", "process-start",
     "Process.Start or a ProcessStartInfo fed by the request or a form control's text: a command box."},
    {"aspx.request-to-eval", "request-to-sink",
     "JScript.NET eval of a request value, or C# script evaluated from it (CSharpScript.EvaluateAsync): the "
     "one-line ASP.NET shell."},
    {"aspx.request-to-assembly", "request-to-sink",
     "An assembly loaded from request bytes (Assembly.Load of posted data), from a path or a type name the "
     "visitor gives, objects of any type made from request data (BinaryFormatter, LosFormatter, XAML, XSLT "
     "with scripts), or request bytes copied into memory the page allocated (VirtualAlloc, Marshal.Copy): code "
     "uploaded and run; applications load their own assemblies and read their own data."},
    {"aspx.request-to-file", "request-to-sink",
     "A file whose whole path comes from the request or a form control written: a file manager."},
    {"aspx.shell-process", "process-start",
     "cmd.exe or a shell started with arguments that are not constant: ordinary pages do not start "
     "a command interpreter."},
    {"aspx.socket-shell", "socket-shell",
     "A TCP socket beside a command shell (cmd.exe, PowerShell) in one page: a bind or reverse shell, or a "
     "tunnel; pages that talk to a mail server and run a converter name no shell."},
    {"php.visitor-database", "remote-admin",
     "A database server the visitor names (host from the request) in a page that includes no other file: "
     "a database client for whoever calls it; applications connect to the server of their configuration, "
     "and their installers are part of the application and include its files."},
    {"php.visitor-sql", "remote-admin",
     "SQL text taken whole from the request and sent to the database: a query box for whoever calls the "
     "page; applications build their queries and put request values inside them, escaped or bound."},
    {"php.visitor-mail", "remote-admin",
     "mail() to recipients the visitor lists, with the visitor's text, in a page that includes no other "
     "file: a spam sender; contact and share forms send to a fixed address or write their own text."},
    {"php.foreign-script", "remote-admin",
     "A page under a PHP name that opens no PHP code and whose first line starts another interpreter "
     "(#!/usr/bin/perl, python): a CGI script planted where the server runs or serves it; applications "
     "keep their Perl or Python scripts under their own names."},
    {"php.visitor-folder-list", "remote-admin",
     "The folder listed or entered (opendir, scandir, glob, dir, chdir) is a path the visitor names whole, "
     "directly or through the page's own functions: a file browser over the whole server; applications list "
     "their own folders, the visitor choosing at most a name inside them."},
    {"php.visitor-file-read", "remote-admin",
     "A file read whole (readfile, file_get_contents, fopen for reading) from a path the visitor names "
     "whole, unchecked: any file of the server handed to whoever asks; applications read their own "
     "files, the visitor choosing at most a name inside their folders."},
    {"php.register-globals-file", "remote-admin",
     "With register_globals, in a file that includes no other and sets neither variable: an upload copied "
     "from $f to a name built from $f_name (the uploader of old file managers: the visitor's file under the "
     "visitor's name), a folder removed (rmdir) by a path the visitor names, or a file read, opened or "
     "deleted by a variable that a form the page itself writes out posts (name=\"file\", then $file); "
     "applications name their files themselves, and a view fed by its controller writes no such form."},
    {"php.request-listener", "socket-shell",
     "A listening socket bound to an address or port the visitor gives (socket_bind, stream_socket_server): "
     "a tunnel or port forward served from a web page; applications accept no connections inside a page."},
    {"asp.stored-to-execute", "decoded-to-sink",
     "Execute or Eval of text read back from the Session or Application: code decoded or fetched once "
     "and kept for the next request; pages do not run what they stored."},
    // Droppers sit with php.decoded-script-written: a script that did not come with the site, written.
    {"asp.download-planted", "decoded-to-sink",
     "What a page fetched over HTTP saved as a script page (ADODB.Stream SaveToFile \"x.asp\"): a "
     "dropper that plants a shell; sites deploy their pages, they do not download them."},
    {"aspx.download-planted", "decoded-to-sink",
     "A file downloaded by the page saved as a script page (WebClient.DownloadFile(url, \"x.aspx\")): a "
     "dropper that plants a shell."},
    {"asp.utf7-page", "encoded-blob",
     "A page declared in UTF-7 (CODEPAGE=65000): the server reads +...- runs as other letters, so the "
     "code a reviewer sees is not the code that runs; no site writes its pages in UTF-7."},
    {"asp.xslt-script", "process-start",
     "An XSLT stylesheet with a script element (msxsl:script) that makes a shell object or starts a "
     "process: a command runner hidden in a transform; stylesheets format data."},
    {"aspx.request-to-sql", "request-to-sink",
     "A database command whose whole text comes from the request or a form control, or that runs "
     "xp_cmdshell with it: a SQL console or a command shell through the server; applications send "
     "their own queries with parameters."},
    {"php.remote-code", "request-to-sink",
     "Code or a command fetched from another server and run (eval(file_get_contents('http://...')), "
     "include 'http://...'): the page runs whatever that server sends; applications ship their code."},
    {"php.ld-preload", "process-start",
     "LD_PRELOAD set for a process the page starts (putenv, proc_open's environment): a library "
     "injected into sendmail or a shell to get round disabled functions; no application does that."},
    {"aspx.upload-planted", "request-to-sink",
     "A file saved in the running page's own folder (Request.PhysicalPath) under a name the visitor gives: "
     "an uploader that plants pages beside itself; applications keep uploads in a folder of their own."},
    {"php.foreign-server-page", "remote-admin",
     "A page named .php (not an .inc include) that opens no PHP code and starts with <% %> code: an ASP, "
     "ASP.NET or JSP page planted under a PHP name, run where that server answers for it; applications "
     "keep such pages under their own types, and their .inc files are left out."},
    {"php.fetched-script-written", "decoded-to-sink",
     "Text fetched from another server (curl_exec, file_get_contents of a URL, directly or through the page's "
     "own function) written to a file named as a script (.php, .asp): a dropper planting pages it downloads; "
     "applications save what they fetch as data, and install code from archives they check."},
    {"asp.visitor-folder-list", "remote-admin",
     "FileSystemObject.GetFolder of a path the visitor names whole, directly or through the page's own "
     "functions: a file browser over the whole server; sites list their own folders (Server.MapPath of a "
     "fixed name), the visitor choosing at most a name inside them."},
    {"aspx.visitor-folder-list", "remote-admin",
     "A folder listed (new DirectoryInfo, Directory.GetFiles, GetDirectories) from a path the visitor or a "
     "form control names whole: a file browser or a scanner for writable folders; sites list their own "
     "folders (Request.PhysicalPath, Server.MapPath of a fixed name)."},
    {"aspx.visitor-file-read", "remote-admin",
     "A file sent out or read whole (Response.WriteFile, TransmitFile, File.ReadAllText) from a path the "
     "visitor names whole: any file of the server handed to whoever asks; download pages send files of "
     "their own folder, the visitor choosing at most a name inside it."},
    {"aspx.registry-browser", "remote-admin",
     "Four or more of the registry's root keys (Registry.LocalMachine, CurrentUser, ClassesRoot, Users, "
     "CurrentConfig) named in a page that lists sub keys or values: a browser of the whole registry of the "
     "server; an application reads its own key under one root."},
    {"asp.foreign-server-page", "remote-admin",
     "A page named as ASP or ASP.NET whose directive declares Java (<%@ page language=\"java\" %>): a JSP "
     "page planted under an IIS name, run where a Java server answers for it; sites keep their JSP pages "
     "under their own type."},
    {"php.cgi-planted", "decoded-to-sink",
     "Text written to a file that makes the web server run CGI (AddHandler cgi-script, server-parsed, "
     "Options +ExecCGI) or a CGI script that runs its query string: a way round PHP's disabled functions; "
     "applications write rewrite rules and deny lists, not handlers."},
    {"php.root-symlink", "remote-admin",
     "A symbolic link to the file system's root (symlink('/', ..), ln -s /): every file of the server, "
     "other sites' settings too, served through the page's folder; applications link their own files."},
    {"php.visitor-ip-lookup", "remote-admin",
     "An address fetched with the visitor's text right after \"ip:\" (a search engine's query for the sites "
     "one server hosts), directly or through the page's own function, or \"ip:$target\" in a page that writes "
     "a search engine's query address: a reverse-IP lookup that picks the neighbours to attack; applications "
     "do not search for the sites of an address."},
    {"php.embedded-program", "encoded-blob",
     "A native program (a Windows DLL or EXE, a Linux ELF) written out in a string of the page, raw, in hex "
     "or in base64: a MySQL UDF library or a loader the page plants and starts; applications ship their "
     "programs as files, not inside their scripts."},
    {"php.server-metabase", "remote-admin",
     "The web server's own settings opened from a PHP page (new COM('IIS://localhost/w3svc')): its sites, their "
     "folders and the password of their anonymous account shown to whoever calls the page; applications do "
     "not administer the server they run on."},
    // With the droppers: what another server sent reaches the page's output.
    {"php.bot-cloaking", "decoded-to-sink",
     "A page that tells search engines' crawlers by their user agent (Googlebot, Baiduspider) and shows "
     "them what it fetches from another server: spam pages served to the search engine under the site's "
     "name; applications show crawlers the page everyone sees."},
    {"php.decoded-to-exec", "decoded-to-sink",
     "A command line holding text decoded at run time (base64, hex, reversed) run by system, shell_exec and "
     "the like, directly or through the page's own function: a download or a payload hidden from review; "
     "applications write their commands out."},
    {"asp.request-to-sql", "request-to-sink",
     "An ADODB command whose whole text comes from the request (conn.Execute(Request(\"sql\"))), or that runs "
     "xp_cmdshell with it: a SQL console or a command shell through the server; a site's queries start with "
     "their own text."},
};

// Stops the build when a rule is added to only one of the two lists, which would otherwise make
// RuleOf() read past the table or leave a row unreachable. It compares lengths only: two rows in
// swapped places still compile, and each finding of those rules would then carry the other's name
// and explanation. It also relies on RuleId counting up from 0 without gaps, with Count last.
static_assert(sizeof(kRules) / sizeof(kRules[0]) == static_cast<std::size_t>(RuleId::Count), "one entry per rule");

// A plain index with no range check, so `id` must be a real rule. RuleId::Count is one past the
// last row, which means a result of RuleNamed() has to be compared with Count before it is passed
// here. The table has static storage, so the reference stays valid for the whole run and callers
// need not copy the row.
const Rule& RuleOf(RuleId id) { return kRules[static_cast<std::size_t>(id)]; }

// The reverse of RuleOf(): finds the id whose row carries this name. The comparison is exact, case
// and language prefix included, so "php.request-to-exec" gives the id with value 1, while
// "request-to-exec" or "PHP.request-to-exec" gives Count. Renaming a row changes which names are
// accepted here, although its id stays the same.
RuleId RuleNamed(std::string_view name) {
    // Walks the rows in order and stops at the first match, so names must stay unique: a second
    // row with the same name could never be returned. The bound is Count, which the assertion
    // above ties to the table's length. The loop index is also the enum value, which is why it can
    // be cast straight back to a RuleId.
    for (std::size_t i = 0; i < static_cast<std::size_t>(RuleId::Count); ++i)
        if (name == kRules[i].name)
            return static_cast<RuleId>(i);
    // Count doubles as the answer for "no such rule". An empty name ends here too, as no row has
    // one.
    return RuleId::Count;
}

} // namespace policy::detector
