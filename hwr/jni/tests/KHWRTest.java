import com.varnik.khwr.eur.b2b.KHWR;
import java.nio.file.Files;
import java.nio.file.Path;

/** The engine through its Java class, as the input method drives it. */
public class KHWRTest {
  static int failures = 0;

  static void check(boolean ok, String what) {
    if (!ok) {
      failures++;
      System.err.println("FAILED: " + what);
    }
  }

  static void expect(int got, int want, String what) {
    check(got == want, what + ": got " + got + ", want " + want);
  }

  static final int[][] LETTERS_AND_DIGITS = {{0, 0xC}, {130, 0}};

  static void tap(KHWR k, int x, int y) {
    expect(k.AddPoint(x, y), 0, "AddPoint");
    expect(k.EndStroke(), 0, "EndStroke");
  }

  // Candidates as the input method reads them: one string per candidate,
  // each ended by 0, and an empty string at the end.
  static int countStrings(char[] out) {
    int n = 0;
    int i = 0;
    while (i < out.length && out[i] != 0) {
      while (i < out.length && out[i] != 0) i++;
      i++;
      n++;
    }
    return n;
  }

  static void revision(KHWR k) {
    char[] text = new char[60];
    java.util.Arrays.fill(text, 'x');
    expect(k.GetRevision(text), 0, "GetRevision");
    check(new String(text, 0, 4).equals("KHWR"), "revision text: " + new String(text));
    check(text[49] == 0 && text[50] == 'x', "revision writes exactly 50 chars");
    expect(k.GetRevision(new char[49]), 6, "GetRevision into 49 chars");
  }

  static void lengthFaults(KHWR k) {
    int[] cands = {10};
    expect(k.SetAttribute(0, LETTERS_AND_DIGITS, 3, cands), 6, "SetAttribute n beyond the rows");
    expect(k.SetAttribute(0, new int[][] {{0}}, 1, cands), 6, "SetAttribute row of one int");
    expect(k.SetAttribute(0, LETTERS_AND_DIGITS, 2, new int[0]), 6, "SetAttribute empty count");
    expect(k.SetParam(9, new byte[] {1, 2, 3, 4}), 6, "SetParam native address");
    expect(k.SetParam(10, new byte[16]), 6, "SetParam log buffer");
    expect(k.SetParam(11, new byte[16]), 6, "SetParam work buffer");
    expect(k.SetParam(8, new byte[0]), 6, "SetParam empty");
    expect(k.SetParam(8, new byte[] {3}), 6, "SetParam shorter than an int");
    expect(k.GetParam(27, new byte[2]), 6, "GetParam 27 shorter than an int");
    expect(k.GetParam(27, new byte[4]), 0, "GetParam 27");
    expect(k.LoadDict(new byte[3], null), 6, "LoadDict shorter than 4 bytes");
    expect(k.SetUserCharSet(new char[] {'a'}, 5), 6, "SetUserCharSet count beyond the array");
    expect(k.SetUserVowelCharSet(new char[] {'a'}, 2), 6, "SetUserVowelCharSet count");
    expect(k.GetInkCount(new int[0]), 6, "GetInkCount empty array");
    expect(k.GetInkPoint(new int[1], new int[0], 0), 6, "GetInkPoint empty array");
  }

  static void recognition(KHWR k) {
    int[] cands = {10};
    expect(k.SetWritingArea(0, 0, 100, 100, 40), 0, "SetWritingArea");
    expect(k.SetAttribute(0, LETTERS_AND_DIGITS, 2, cands), 0, "SetAttribute");
    // A failed attribute call leaves the engine's list in place.
    expect(k.SetAttribute(0, LETTERS_AND_DIGITS, 3, cands), 6, "failed SetAttribute");
    tap(k, 40, 60);
    int[] count = new int[1];
    expect(k.GetInkCount(count), 0, "GetInkCount");
    expect(count[0], 2, "ink entries of one tap");
    int[] x = new int[1];
    int[] y = new int[1];
    expect(k.GetInkPoint(x, y, 0), 0, "GetInkPoint");
    check(x[0] == 40 && y[0] == 60, "ink point 0 is the tap");
    char[] out = new char[64];
    java.util.Arrays.fill(out, 'z');
    expect(k.Recognize(out), 0, "Recognize a tap");
    check(out[0] == '.' && out[1] == 0 && out[2] == 0, "a tap is one candidate \".\"");
    expect(cands[0], 1, "candidate count after Recognize");
    char[] two = {'z', 'z'};
    expect(k.Recognize(two), 0, "Recognize into two chars");
    check(two[0] == 0 && two[1] == 0, "two chars hold an empty list");
    expect(k.InkClear(), 0, "InkClear");
  }

  // A letter written as ink: every candidate arrives as code, 0, and the
  // list ends with an empty string; the count array says how many.
  static void candidateLayout(KHWR k) {
    int[] cands = {5};
    expect(k.SetAttribute(0, LETTERS_AND_DIGITS, 2, cands), 0, "SetAttribute five");
    for (int i = 0; i <= 24; i++) {
      double a = Math.PI * 2 * i / 24;
      expect(k.AddPoint(50 + (int) (30 * Math.sin(-a)), 50 - (int) (30 * Math.cos(a))), 0, "o");
    }
    expect(k.EndStroke(), 0, "EndStroke o");
    char[] out = new char[64];
    expect(k.Recognize(out), 0, "Recognize a circle");
    int n = countStrings(out);
    expect(n, cands[0], "strings delivered against the count array");
    check(n >= 2 && n <= 5, "between two and five candidates: " + n);
    for (int i = 0; i < n; i++) check(out[2 * i] != 0 && out[2 * i + 1] == 0, "candidate " + i);
    check(out[2 * n] == 0, "an empty string ends the list");
    // Room for one candidate only: the list still ends with an empty string.
    char[] three = new char[3];
    if (k.Recognize(three) == 0 && cands[0] > 0) {
      check(three[0] != 0 && three[1] == 0 && three[2] == 0, "one candidate fits in three chars");
    }
    expect(k.InkClear(), 0, "InkClear");
  }

  // 한 in five strokes, of the model generator's validation hand.
  static final int[][] HAN = {
    {119, 135, 123, 139, 127, 142, 124, 142, 120, 143, 116, 144, 112, 144, 109, 145, 105, 145, 102, 145, 107, 145, 112, 145, 117, 145, 121, 145, 126, 145, 131, 145, 135, 145, 140, 145, 145, 145},
    {123, 149, 118, 151, 114, 152, 108, 158, 110, 160, 110, 164, 112, 166, 116, 168, 119, 169, 123, 170, 126, 170, 129, 170, 134, 168, 138, 166, 139, 161, 138, 158, 135, 152, 131, 152, 128, 151, 125, 150},
    {162, 132, 162, 136, 162, 140, 163, 144, 163, 148, 163, 152, 163, 156, 163, 160, 163, 163, 163, 168, 163, 172, 163, 176, 163, 179},
    {165, 153, 170, 153, 175, 152, 181, 152},
    {110, 190, 110, 194, 110, 197, 110, 201, 110, 205, 110, 209, 109, 213, 113, 215, 117, 216, 121, 218, 124, 218, 128, 218, 132, 217, 136, 217, 140, 217, 143, 216, 147, 216, 150, 215, 153, 215, 157, 215, 160, 214, 164, 214, 168, 214, 172, 214, 176, 214},
  };

  static void syllable(KHWR k) {
    int[] cands = {5};
    expect(k.SetAttribute(0, new int[][] {{101, 0x100}}, 1, cands), 0, "SetAttribute Hangul");
    for (int[] s : HAN) {
      for (int i = 0; i + 1 < s.length; i += 2) expect(k.AddPoint(s[i], s[i + 1]), 0, "AddPoint han");
      expect(k.EndStroke(), 0, "EndStroke han");
    }
    char[] out = new char[16];
    expect(k.Recognize(out), 0, "Recognize a syllable");
    check(out[0] == '\uD55C' && out[1] == 0, "the syllable han first: " + (int) out[0]);
    expect(k.InkClear(), 0, "InkClear syllable");
  }

  // Two words of the same syllable far apart, in sentence mode with the
  // Hangul word bit: the line's one string holds the space between them.
  static void hangulLine(KHWR k) {
    int[] cands = {5};
    expect(k.SetAttribute(1, new int[][] {{101, 0x110}}, 1, cands), 0, "SetAttribute Hangul line");
    for (int shift : new int[] {0, 260}) {
      for (int[] s : HAN) {
        for (int i = 0; i + 1 < s.length; i += 2) expect(k.AddPoint(s[i] + shift, s[i + 1]), 0, "AddPoint line");
        expect(k.EndStroke(), 0, "EndStroke line");
      }
    }
    char[] out = new char[64];
    expect(k.Recognize(out), 0, "Recognize a Hangul line");
    int end = 0;
    while (out[end] != 0) end++;
    String line = new String(out, 0, end);
    check(line.equals("\uD55C \uD55C"), "two words of han: " + line);
    expect(k.InkClear(), 0, "InkClear line");
  }

  static final int[][] WORDS = {{0, 0xC}, {101, 0x10}};
  static final int[][] LINES = {{0, 0xC}, {101, 0x30}};
  static final int[][] BLOCK = {{0, 0x8}, {122, 0}};

  // Two words of slanted bars: the result is one string per candidate rank,
  // as many as the fewest candidates of any position, and the spaces are
  // positions of one candidate.
  static String sentence(KHWR k, int[][] modes) {
    int[] cands = {5};
    expect(k.SetAttribute(1, modes, modes.length, cands), 0, "SetAttribute sentence");
    int[][] starts = {{10, 10}, {40, 10}, {70, 10}, {220, 10}, {250, 10}};
    for (int[] s : starts) {
      for (int i = 0; i <= 10; i++) expect(k.AddPoint(s[0] + i, s[1] + 4 * i), 0, "bar");
      expect(k.EndStroke(), 0, "EndStroke bar");
    }
    char[] out = new char[128];
    int rc = k.Recognize(out);
    expect(k.InkClear(), 0, "InkClear sentence");
    if (rc != 0) return "rc " + rc;
    int n = countStrings(out);
    expect(n, cands[0], "sentence strings against the count array");
    int end = 0;
    while (out[end] != 0) end++;
    return new String(out, 0, end);
  }

  static void sentences(KHWR k) {
    String words = sentence(k, WORDS);
    check(words.indexOf(' ') > 0 && words.indexOf(' ') < words.length() - 1, "a space between the words: " + words);
    String lines = sentence(k, LINES);
    check(lines.equals(words), "one row of words in line mode: " + words + " / " + lines);
    String block = sentence(k, BLOCK);
    check(!block.isEmpty() && !block.startsWith("rc ") && block.indexOf(' ') < 0,
        "block letters, one word without the word bit: " + block);
    // Word results do not depend on a dictionary being loaded.
    expect(k.LoadDict(new byte[] {'K', 'D', 'W', 'R', 0, 0, 0, 0}, null), 0, "LoadDict");
    expect(sentence(k, WORDS).equals(words) ? 1 : 0, 1, "the same words with a dictionary");
    expect(sentence(k, BLOCK).equals(block) ? 1 : 0, 1, "the same block letters with a dictionary");
  }

  static void userModels(KHWR k) {
    int[] size = {7};
    expect(k.KHWRStoreUserModel(null, size), 0, "StoreUserModel size query");
    expect(size[0], 0, "no user model data");
    expect(k.KHWRStoreUserModel(new byte[4], new int[] {1}), 6, "StoreUserModel with a size");
    expect(k.KHWRStoreUserModel(new byte[4], new int[] {0}), 0, "StoreUserModel nothing");
    size[0] = 7;
    k.KHWRGetUserModelSize(size);
    expect(size[0], 0, "user model size");
    expect(k.LoadLangModel(new byte[1]), 0, "LoadLangModel");
  }

  static void log(KHWR k) throws Exception {
    expect(k.SetParam(8, new byte[] {3, 0, 0, 0}), 0, "log level 3");
    expect(k.SetWritingArea(0, 0, 100, 100, 40), 0, "SetWritingArea traced");
    String path = System.getenv("HANDSET_LOG");
    if (path != null) {
      String text = Files.readString(Path.of(path));
      check(text.contains("I/KHWR: "), "engine lines at INFO under KHWR: " + text);
    }
  }

  public static void main(String[] args) throws Exception {
    KHWR k = new KHWR();
    revision(k);
    expect(k.Create(), 0, "Create");
    lengthFaults(k);
    recognition(k);
    candidateLayout(k);
    syllable(k);
    hangulLine(k);
    sentences(k);
    userModels(k);
    log(k);
    expect(k.Close(), 0, "Close");
    expect(k.Close(), 0, "Close twice");
    expect(k.Create(), 0, "Create again");
    expect(k.SetAttribute(0, LETTERS_AND_DIGITS, 2, new int[] {3}), 0, "SetAttribute again");
    tap(k, 10, 10);
    expect(k.Recognize(new char[8]), 0, "Recognize after a new Create");
    expect(k.Close(), 0, "Close last");
    if (failures != 0) {
      System.err.println(failures + " failures");
      System.exit(1);
    }
    System.out.println("KHWR Java checks passed");
  }
}
