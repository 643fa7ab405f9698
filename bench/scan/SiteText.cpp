/*
 * Makes file content by filling in line patterns at random until a wanted size is reached.
 * AppendContent chooses the patterns and the opening and closing text for a kind; AppendLines
 * repeats AppendLine, which replaces each placeholder from the word lists, while image and video
 * kinds get a real header followed by random bytes. All choices come from the caller's Random, so
 * one draw more or less changes everything generated after it.
 */
#include "SiteText.h"

#include <vector>

namespace {
using Lines = std::vector<std::string>;

// These land in identifiers, attributes, paths and SQL alike, so a new entry must be plain letters
// with no space or quote.
const Lines kNames = {
    "user", "name", "order", "item", "price", "total", "count", "page", "title", "content", "config", "row",
    "result", "list", "cart", "token", "email", "address", "status", "message", "error", "data", "value",
    "key", "index", "size", "offset", "limit", "query", "html", "text", "date", "file", "path", "link",
    "menu", "nav", "header", "footer", "color", "width", "height", "image", "thumb", "album", "comment",
    "post", "article", "category", "tag", "author", "role", "level", "group", "account", "login", "hash",
    "lang", "region", "city", "phone", "stock", "amount", "discount", "invoice", "report", "chart", "field",
    "form", "button", "label", "panel", "tab", "slide", "banner", "notice", "news", "product", "brand",
    "shop", "coupon", "rating", "review", "score", "rank", "vote", "topic", "reply", "thread", "forum",
    "member", "profile", "avatar", "friend"};

// The words also fill single-quoted strings and block comments, so an apostrophe or a comment end
// here would break the generated code.
const Lines kWords = {
    "show", "list", "of", "the", "items", "for", "current", "user", "update", "when", "page", "loads",
    "check", "value", "before", "saving", "order", "total", "keep", "cache", "small", "reset", "form",
    "after", "submit", "load", "more", "on", "scroll", "hide", "menu", "mobile", "only", "fix", "layout",
    "sort", "by", "date", "new", "old", "first", "last", "next", "previous", "visible", "rows", "default",
    "settings", "from", "config", "retry", "later", "done", "todo"};

const Lines kPhpFunctions = {
    "strlen", "substr", "str_replace", "htmlspecialchars", "json_encode", "array_merge", "in_array",
    "implode", "explode", "trim", "intval", "sprintf", "strtolower", "ucfirst", "array_slice", "array_keys",
    "urlencode", "md5", "number_format", "round", "max", "min", "is_numeric", "file_exists"};

const Lines kPhp = {
    "$%i = %f($%i, '%s');", "if ($%i > %n) {", "    $%i[] = %f($%i);", "}", "// %w", "/* %c */",
    "echo '<div class=\"%i\">' . htmlspecialchars($%i) . '</div>';",
    "$%i = isset($_GET['%i']) ? intval($_GET['%i']) : %n;", "$%i = trim($_POST['%i'] ?? '');",
    "foreach ($%i as $%i => $%i) {", "    return %f($%i, %n);", "function %i_%i($%i, $%i = null) {",
    "$sql = \"SELECT %i, %i FROM %i WHERE %i = \" . intval($%i);", "$%i = mysqli_query($conn, $sql);",
    "while ($row = mysqli_fetch_assoc($%i)) {", "$_SESSION['%i'] = $%i;",
    "header('Location: /%i.php?%i=' . urlencode($%i));", "$%i = $_SERVER['REQUEST_URI'];",
    "setcookie('%i', $%i, time() + %n);", "$%i = $_COOKIE['%i'] ?? '';", "$%i = $_REQUEST['%i'];",
    "$%i = json_decode(file_get_contents('php://input'), true);", "    } else {", "", "?>\n<p>%c</p>\n<?php"};

const Lines kAsp = {
    "Dim %i, %i", "%i = Request.Form(\"%i\")", "%i = Trim(Request.QueryString(\"%i\"))", "If %i <> \"\" Then",
    "    Response.Write \"<td>\" & Server.HTMLEncode(%i) & \"</td>\"", "End If", "' %w",
    "Set rs = Server.CreateObject(\"ADODB.Recordset\")", "rs.Open \"SELECT * FROM %i WHERE %i=\" & CLng(%i), conn, 1, 1",
    "Do While Not rs.EOF", "    %i = rs(\"%i\")", "    rs.MoveNext", "Loop", "Session(\"%i\") = %i",
    "Response.Redirect \"%i.asp?%i=\" & %i", "For i = 1 To %n", "Next", "%i = Request(\"%i\")", "%>\n<p>%c</p>\n<%"};

const Lines kCsharp = {
    "protected void %i_%i(object sender, EventArgs e)", "{", "}", "    string %i = Request.QueryString[\"%i\"];",
    "    int %i = Convert.ToInt32(Request.Form[\"%i\"] ?? \"%n\");", "    if (!IsPostBack) { %i.DataBind(); }",
    "    // %w", "    var %i = new List<string>();", "    %i.Text = Server.HtmlEncode(%i);",
    "    using (var conn = new SqlConnection(ConfigurationManager.ConnectionStrings[\"%i\"].ConnectionString))",
    "    Response.Write(\"<p>\" + %i + \"</p>\");", "    foreach (var %i in %i) { %i.Add(%i.ToString()); }"};

// Statements only: minified files have no line comments, and no line runs into the next.
const Lines kJsStatements = {
    "var %i = document.getElementById('%i');", "function %i(%i, %i) {",
    "  return %i.map(function (%i) { return %i * %n; });", "}",
    "%i.addEventListener('click', function (e) { e.preventDefault(); %i(%n); });",
    "const %i = JSON.parse(localStorage.getItem('%i') || '{}');",
    "fetch('/api/%i?id=' + %i).then(function (r) { return r.json(); });",
    "if (%i.length > %n) { %i.classList.add('%i'); }", "setTimeout(function () { %i.innerHTML = '%s'; }, %n);",
    "console.log('%w', %i);"};

// Takes its list by value, so the statements used for minified files stay without the comment
// line.
Lines WithComments(Lines lines)
{
    lines.push_back("// %w");
    return lines;
}
// Must stay below kJsStatements: globals of one source file are initialized in order of
// definition, and above it this would copy a vector not yet built.
const Lines kJs = WithComments(kJsStatements);

const Lines kCss = {
    ".%i { color: #%h; margin: %npx %npx; }", "#%i .%i a:hover { text-decoration: underline; }",
    "@media (max-width: %npx) { .%i { display: none; } }", ".%i-%i { background: url(/images/%i.png) no-repeat; }",
    "/* %w */"};

const Lines kHtml = {
    "<div class=\"%i\"><p>%c</p></div>", "<a href=\"/%i/%i.html\">%c</a>",
    "<li><img src=\"/images/%i.jpg\" alt=\"%c\" /></li>", "<h2>%c</h2>", "<p>%w</p>",
    "<script src=\"/js/%i.js\"></script>", "<meta name=\"keywords\" content=\"%c\" />",
    "<table class=\"%i\"><tr><td>%c</td><td>%n</td></tr></table>"};

// Chinese text in code page 936: lead bytes of the common block, any trail byte of it.
void AppendChinese(Random& random, std::string& out)
{
    // 2 to 12 characters of two bytes each, so 4 to 24 bytes.
    for (size_t n = random.Between(2, 12); n > 0; --n) {
        // Lead bytes run from 0xB0 to 0xD7, trail bytes from 0xA1 to 0xFE. Both have the high bit
        // set, so no byte can pass for a quote, a bracket or a tag.
        out += static_cast<char>(0xB0 + random.Below(0x28));
        out += static_cast<char>(0xA1 + random.Below(0x5E));
    }
}

// Expands one pattern: %i gives a name, %f a function, %n a number from 1 to 9999, %c Chinese
// text, %h six hex digits, %s one to three words and %w one to nine. Each placeholder is drawn
// anew, so a name repeated in a pattern usually differs: "$%i = %f($%i, '%s');" may become "$cart
// = trim($price, 'show menu');".
void AppendLine(const std::string& pattern, const Lines& functions, Random& random, std::string& out)
{
    for (size_t i = 0; i < pattern.size(); ++i) {
        // A percent sign at the very end has no letter after it and is copied, as in the "<%" that
        // closes the last ASP pattern; reading on would pass the end of the pattern.
        if (pattern[i] != '%' || i + 1 == pattern.size()) {
            out += pattern[i];
            continue;
        }
        switch (pattern[++i]) {
        case 'i': out += random.Pick(kNames); break;
        case 'f': out += random.Pick(functions); break;
        case 'n': out += std::to_string(random.Between(1, 9999)); break;
        case 'c': AppendChinese(random, out); break;
        case 'h':
            for (int d = 0; d < 6; ++d)
                out += "0123456789abcdef"[random.Below(16)];
            break;
        case 's':
        case 'w':
            for (size_t n = random.Between(1, pattern[i] == 's' ? 3 : 9); n > 0; --n)
                (out += random.Pick(kWords)) += ' ';
            // Removes the space after the last word. At least one word was added, so this can't
            // cut into the pattern's own text.
            out.pop_back();
            break;
        default: out += pattern[i]; break;
        }
    }
}

// The limit is a total length of out, not a number of bytes to add. Lines are added whole, so the
// result may pass it by part of a line; nothing is added when out is already that long. Only the
// PHP patterns contain %f, so for the other kinds the function list has no effect.
void AppendLines(const Lines& lines, const Lines& functions, Random& random, size_t until, std::string& out,
                 const char* lineEnd = "\n")
{
    while (out.size() < until) {
        // Indents by 0, 4 or 8 spaces.
        out.append(random.Below(3) * 4, ' ');
        AppendLine(random.Pick(lines), functions, random, out);
        // Also guarantees progress: the PHP list has an empty pattern, which with no indent would
        // otherwise add nothing.
        out += lineEnd;
    }
}

// The header's length is passed because some headers contain zero bytes, where a C string would
// end.
void AppendBytes(const char* header, size_t headerLength, Random& random, size_t until, std::string& out)
{
    out.append(header, headerLength);
    // Only whole 8-byte words are added, so the result ends up to 7 bytes short: a 20000-byte JPEG
    // gets its 10-byte header and 2498 words, 19994 bytes in all. A limit shorter than the header
    // still yields the full header.
    while (out.size() + 8 <= until) {
        const uint64_t word = random.Next();
        out.append(reinterpret_cast<const char*>(&word), 8);
    }
}
}

void AppendContent(FileKind kind, Random& random, size_t bytes, std::string& out)
{
    // Taken before the opening text is added, so that text counts towards the size while whatever
    // the caller already had in out does not. Closing tags come after the limit is reached and go
    // beyond it.
    const size_t until = out.size() + bytes;
    switch (kind) {
    case FileKind::Php:
        out += "<?php\n";
        AppendLines(kPhp, kPhpFunctions, random, until, out);
        break;
    case FileKind::Asp:
        out += "<%@ Language=VBScript %>\r\n<%\r\n";
        AppendLines(kAsp, kPhpFunctions, random, until, out, "\r\n");
        out += "%>\r\n";
        break;
    case FileKind::Aspx:
        out += "<%@ Page Language=\"C#\" %>\r\n<script runat=\"server\">\r\n";
        // Server code fills the first three quarters and markup the rest: of 4000 bytes, code runs
        // to about 3000.
        AppendLines(kCsharp, kPhpFunctions, random, until - bytes / 4, out, "\r\n");
        out += "</script>\r\n";
        AppendLines(kHtml, kPhpFunctions, random, until, out, "\r\n");
        break;
    case FileKind::Html:
        out += "<!DOCTYPE html>\n<html><head><meta charset=\"gbk\" /></head><body>\n";
        AppendLines(kHtml, kPhpFunctions, random, until, out);
        out += "</body></html>\n";
        break;
    case FileKind::Js:
        AppendLines(kJs, kPhpFunctions, random, until, out);
        break;
    case FileKind::MinifiedJs:
        // A space as line end joins all statements into one long line, closed by the single
        // newline below.
        AppendLines(kJsStatements, kPhpFunctions, random, until, out, " ");
        out += "\n";
        break;
    case FileKind::Css:
        AppendLines(kCss, kPhpFunctions, random, until, out);
        break;
    case FileKind::Jpeg: AppendBytes("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10, random, until, out); break;
    case FileKind::Png: AppendBytes("\x89PNG\r\n\x1A\n", 8, random, until, out); break;
    case FileKind::Gif: AppendBytes("GIF89a", 6, random, until, out); break;
    // The literal is split because a hex escape takes every hex digit that follows: joined, the f
    // of ftyp would become part of \x20.
    case FileKind::Binary: AppendBytes("\x00\x00\x00\x20" "ftypisom", 12, random, until, out); break;
    }
}

const char* ExtensionOf(FileKind kind)
{
    switch (kind) {
    case FileKind::Php: return "php";
    case FileKind::Asp: return "asp";
    case FileKind::Aspx: return "aspx";
    case FileKind::Html: return "html";
    case FileKind::Js:
    case FileKind::MinifiedJs: return "js";
    case FileKind::Css: return "css";
    case FileKind::Jpeg: return "jpg";
    case FileKind::Png: return "png";
    case FileKind::Gif: return "gif";
    case FileKind::Binary: return "mp4";
    }
    // Every kind returns above, so only a value outside the enumeration gets here.
    return "bin";
}

// With LogSize, half the files of a kind lie below the geometric mean of its bounds: about 27000
// bytes for images, 89000 for minified scripts and 9000 for the rest, videos included.
size_t SizeOf(FileKind kind, Random& random)
{
    switch (kind) {
    case FileKind::Jpeg:
    case FileKind::Png:
    case FileKind::Gif: return random.LogSize(3000, 250000);
    case FileKind::MinifiedJs: return random.LogSize(20000, 400000);
    default: return random.LogSize(1000, 80000);
    }
}
