package com.varnik.khwr.eur.b2b;

/** The handwriting engine as the input method sees it: one engine per process. */
public class KHWR {
  static {
    System.loadLibrary("khwr");
  }

  public native int Create();
  public native int Close();
  public native int SetWritingArea(int left, int top, int right, int bottom, int sizeRate);
  public native int SetAttribute(int type, int[][] modes, int n, int[] cands);
  public native int AddPoint(int x, int y);
  public native int EndStroke();
  public native int InkClear();
  public native int Recognize(char[] result);
  public native int GetRevision(char[] text);
  public native int GetInkCount(int[] count);
  public native int GetInkPoint(int[] x, int[] y, int index);
  public native int SetParam(int type, byte[] param);
  public native int GetParam(int type, byte[] param);
  public native int LoadDict(byte[] main, byte[] user);
  public native int CheckWordInDict(char[] word);
  public native int AddWordToUserDict(char[] word);
  public native int SetUserCharSet(char[] codes, int n);
  public native int SetUserVowelCharSet(char[] codes, int n);
  public native int FreeUserCharSet();
  public native int FreeUserVowelCharSet();
  public native int LoadLangModel(byte[] model);
  public native int SetInkBuff(int[] points, int n);
  public native int SaveUserDict(byte[] store);
  public native int KHWRGetUserModelSize(int[] size);
  public native int KHWRGetUserModelInkPointSize(int code, int[] size);
  public native int KHWRGetUserModelInkBuff(int code, int max, char[] ink, int[] count);
  public native int KHWRRegisterUserModel(int code);
  public native int KHWRUnregisterUserModel(int code);
  public native int KHWRLoadUserModel(byte[] model, int size);
  public native int KHWRStoreUserModel(byte[] model, int[] size);
  public native int KHWRClearUserModel();
}
